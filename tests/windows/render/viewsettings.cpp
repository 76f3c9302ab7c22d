/*
 * Parses small pieces of view configuration and checks the resulting settings, including the
 * fallback values and the warnings that go with them.
 */
#include "kvnative/view/viewsettings.h"
#include "support/coretest.h"

#include <pugixml.hpp>

namespace kelvane::test {
namespace {

// Wraps the given elements in a root, so a test writes just the part it is about.
win::ViewSettings parse(const std::string& children)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(("<viewConfig>" + children + "</viewConfig>").c_str()));
    return win::ViewSettings::parse(document.document_element());
}

TEST(ViewSettings, ASenselessSampleCountIsLoggedAndBecomesOne)
{
    CapturedLog log;
    // A missing element gives one sample silently; an element that is present without a usable
    // value gives a warning as well.
    EXPECT_EQ(parse("<misc/>").sampleCount, 1u);
    EXPECT_EQ(parse("<pictureQuality multisampling='32'/>").sampleCount, 32u);
    EXPECT_TRUE(log.lines().empty());

    // The accepted range is 1 to 32. The second text is the number the warning quotes: negative,
    // unreadable, empty and absent values are reported as 0, while 33 is quoted as it is.
    const std::pair<const char*, const char*> senseless[] = {
        {"<pictureQuality multisampling='0'/>", "0"},  {"<pictureQuality multisampling='33'/>", "33"},
        {"<pictureQuality multisampling='-4'/>", "0"}, {"<pictureQuality multisampling='many'/>", "0"},
        {"<pictureQuality multisampling=''/>", "0"},   {"<pictureQuality/>", "0"},
    };
    for (const auto& [element, logged] : senseless) {
        log.clear();
        EXPECT_EQ(parse(element).sampleCount, 1u);
        EXPECT_TRUE(log.contains("Incorrect multisampling setting " + std::string(logged) + ", using 1 instead"))
            << element;
    }
}

TEST(ViewSettings, OnlyTrueAndOneDisableTheHighlight)
{
    // Case and surrounding blanks are ignored, but the whole text has to match: "10" begins with a
    // 1 and still does not count.
    for (const auto& [text, disabled] :
         {std::pair{" TRUE ", true}, {"1", true}, {"yes", false}, {"10", false}, {" ", false}})
        EXPECT_EQ(parse("<misc dbgDisableUnsupportedHighlight='" + std::string(text) + "'/>").highlightDisabled,
                  disabled)
            << text;
    EXPECT_EQ(parse("<misc msCrossSectionTimeout='250'/>").crossSectionTimeout, 250u);
}

} // namespace
} // namespace kelvane::test
