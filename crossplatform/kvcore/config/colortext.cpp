/*
 * Both parsers skip leading spaces, let readHexColor split off the number and its digits, and pick
 * the format by the count of digits. They differ in where alpha stands and in the result:
 * parseColor takes alpha first and premultiplies, while parseColorFloat takes it last and leaves
 * the channels as written.
 */
#include "kvcore/config/colortext.h"

#include "kvcore/utils/ascii.h"
#include "kvcore/utils/log.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace kelvane {
namespace {

// Full alpha in the top byte. A 0xAARRGGBB value at or above it is therefore opaque.
constexpr uint32_t kOpaque = 0xFF000000;

void logMalformed(std::string_view text)
{
    logError("Malformed color value: \"%.*s\"", int(text.size()), text.data());
}

// Text of spaces alone finds npos, which the minimum turns into the size, so that substr gives an
// empty view instead of throwing.
std::string_view skipLeadingSpaces(std::string_view text)
{
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// The digits are kept beside the value because their count decides the format: "#0FF" and
// "#000000FF" both read as 0xFF. The view points into the caller's text.
struct HexColor {
    uint32_t value;
    std::string_view digits;
};

// The number after the '#'; none when the text stands for no colour or cannot be read.
std::optional<HexColor> readHexColor(std::string_view text)
{
    if (text.empty() || text == "0")
        return {};
    if (text.front() != '#') {
        logMalformed(text);
        return {};
    }
    HexColor color{0, text.substr(1)};
    const auto read = std::from_chars(text.data() + 1, text.data() + text.size(), color.value, 16);
    if (read.ec == std::errc::invalid_argument)
        return {};
    return color;
}

// 0xABCD becomes 0xAABBCCDD.
uint32_t doubleDigits(uint32_t value)
{
    // The shifts put each digit into a byte of its own, 0x0A0B0C0D, and the factor 0x11 repeats it
    // there. No byte exceeds 0xFF, so nothing carries over. With three digits the top byte stays
    // 0.
    return ((value & 0xF000) << 12 | (value & 0xF00) << 8 | (value & 0xF0) << 4 | (value & 0xF)) * 0x11;
}

uint32_t premultiply(uint32_t argb)
{
    constexpr float kPerByte = 0.003921569f;
    // Opaque colours return early and so escape the truncation below.
    if (argb >= kOpaque)
        return argb;
    const float alpha = float(argb >> 24) * kPerByte;
    uint32_t result = argb & kOpaque;
    // The fraction is cut off: 0x80808080 becomes 0x80404040, since 128 * 128 / 255 is 64.25.
    for (const int shift : {0, 8, 16})
        result |= uint32_t(float(argb >> shift & 0xFF) * kPerByte * alpha * 255.0f) << shift;
    return result;
}

// Expects red in the top byte and alpha in the lowest, unlike the 0xAARRGGBB of premultiply.
std::array<float, 4> unpackChannels(uint32_t rgba)
{
    const auto channel = [&](int shift) { return float(rgba >> shift & 0xFF) / 255.0f; };
    return {channel(24), channel(16), channel(8), channel(0)};
}

} // namespace

uint32_t parseColor(std::string_view text)
{
    text = skipLeadingSpaces(text);
    if (equalsIgnoringAsciiCase(text, "none") || equalsIgnoringAsciiCase(text, "transparent"))
        return 0;
    const auto color = readHexColor(text);
    if (!color)
        return 0;
    switch (color->digits.size()) {
    case 3: return kOpaque | doubleDigits(color->value);
    case 4: return premultiply(doubleDigits(color->value));
    case 6: return kOpaque | color->value;
    case 8: return premultiply(color->value);
    default: logMalformed(color->digits); return 0;
    }
}

std::array<float, 4> parseColorFloat(std::string_view text)
{
    const auto color = readHexColor(skipLeadingSpaces(text));
    if (!color)
        return {};
    switch (color->digits.size()) {
    // Makes room for the missing alpha and sets it to full: 0x102030 becomes 0x102030FF.
    case 6: return unpackChannels(color->value << 8 | 0xFF);
    case 8: return unpackChannels(color->value);
    default: logMalformed(color->digits); return {};
    }
}

} // namespace kelvane
