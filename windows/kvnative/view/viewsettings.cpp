/*
 * Turns a view's XML configuration into plain values, where an absent entry falls back to a
 * default instead of failing the parse.
 */
#include "kvnative/view/viewsettings.h"

#include "kvcore/utils/ascii.h"
#include "kvcore/utils/log.h"

#include <pugixml.hpp>

namespace kelvane::win {
namespace {

constexpr std::uint32_t kMaxSampleCount = 32;

std::uint32_t parseSampleCount(pugi::xml_node pictureQuality)
{
    if (!pictureQuality)
        return 1;
    // An element without the attribute asks for no samples, as senseless as any other count outside the range.
    const std::uint32_t count = pictureQuality.attribute("multisampling").as_uint();
    if (count >= 1 && count <= kMaxSampleCount)
        return count;
    logError("Incorrect multisampling setting %i, using 1 instead", int(count));
    return 1;
}

bool isSwitchedOn(std::string_view text)
{
    constexpr char kWhiteSpace[] = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == text.npos)
        return false;
    // The search for the end cannot fail, since a non-blank character was found above. For "
    // True\n" first is 1 and the last match 4, so the length is 4 + 1 - 1 = 4.
    const std::string_view word = text.substr(first, text.find_last_not_of(kWhiteSpace) + 1 - first);
    return word == "1" || equalsIgnoringAsciiCase(word, "true");
}

} // namespace

ViewSettings ViewSettings::parse(pugi::xml_node viewConfig)
{
    // Without this element pugixml gives a null node, whose attributes read as "" and 0: highlight
    // not disabled, timeout 0.
    const pugi::xml_node misc = viewConfig.child("misc");
    return {.sampleCount = parseSampleCount(viewConfig.child("pictureQuality")),
            .highlightDisabled = isSwitchedOn(misc.attribute("dbgDisableUnsupportedHighlight").value()),
            .crossSectionTimeout = misc.attribute("msCrossSectionTimeout").as_uint()};
}

} // namespace kelvane::win
