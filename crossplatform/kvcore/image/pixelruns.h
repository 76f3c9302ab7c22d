// Sixteen neighbouring pixels at a time, at any alignment, and the arithmetic of 8-bit levels.
#pragma once

#include <cstdint>
#include <emmintrin.h>

namespace kelvane {

using PixelRun = __m128i;
inline constexpr int kRunLength = sizeof(PixelRun);

inline PixelRun loadRun(const void* pixels)
{
    return _mm_loadu_si128(static_cast<const PixelRun*>(pixels));
}

inline void storeRun(void* pixels, PixelRun run)
{
    _mm_storeu_si128(static_cast<PixelRun*>(pixels), run);
}

inline bool isAll(PixelRun run, std::uint8_t value)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(run, _mm_set1_epi8(char(value)))) == 0xFFFF;
}

// value x level / 255, rounded down, for two bytes.
constexpr unsigned scaleByLevel(unsigned value, unsigned level)
{
    const unsigned product = value * level;
    return (product + 1 + (product >> 8)) >> 8;
}

} // namespace kelvane
