// How much finer than the layers the volume is: the host's anti-aliasing byte.
#pragma once

#include "kvcore/utils/vector.h"

#include <cstdint>

namespace kelvane {

// Below 0x20 the byte is the factor in x and y. From there on that is its low nibble, and the high one is a factor in
// z.
struct DownsampleMode {
    std::uint8_t value = 0;

    constexpr bool isVolume() const { return value >= 0x20; }
    constexpr int xyFactor() const { return isVolume() ? value & 15 : value; }
    constexpr int zFactor() const { return isVolume() ? value >> 4 : 1; }
    constexpr Int3 factors() const { return {xyFactor(), xyFactor(), zFactor()}; }

    friend constexpr bool operator==(DownsampleMode, DownsampleMode) = default;
};

} // namespace kelvane
