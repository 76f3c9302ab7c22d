// The two ways in which the view configuration writes a colour. Malformed text is logged and read as
// transparent black.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kelvane {

// "#RGB", "#ARGB", "#RRGGBB", "#AARRGGBB", "0", "none" or "transparent" as premultiplied 0xAARRGGBB.
uint32_t parseColor(std::string_view text);

// "#RRGGBB", "#RRGGBBAA" (alpha last) or "0" as red, green, blue and alpha from 0 to 1.
std::array<float, 4> parseColorFloat(std::string_view text);

// Turns 0xAARRGGBB into 0xAABBGGRR, and back.
constexpr uint32_t swapRedAndBlue(uint32_t color)
{
    return (color & 0xFF00FF00) | (color >> 16 & 0xFF) | (color & 0xFF) << 16;
}

} // namespace kelvane
