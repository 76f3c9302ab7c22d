// What one mixed leaf adds to a layer image, for each size of pixel. `pixel` is the one that covers the leaf's corner,
// `pitch` the width of the image, and `planes` the leaf's planes from the layer's lowest upwards.
#pragma once

#include "kvcore/utils/popcount.h"
#include "kvcore/utils/vector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kelvane {

// The numbers of set bits in the low and in the high half.
inline Int2 countBitsInHalves(__m128i bits)
{
    const __m128i sums = _mm_sad_epu8(gPopcountBytes(bits), _mm_setzero_si128());
    return {_mm_extract_epi16(sums, 0), _mm_extract_epi16(sums, 4)};
}

inline int countVoxels(std::uint64_t plane)
{
    return countBitsInHalves(_mm_set_epi64x(0, plane)).x;
}

inline std::uint8_t saturateToByte(int value)
{
    return std::uint8_t(std::min(value, 255));
}

// Pixels of Factor x Factor voxels of one plane, which never reach beyond a leaf.
template <int Factor>
struct DownsamplerSingleBlock {
    static constexpr Int3 kFactors = {Factor, Factor, 1};

    static void drawLeaf(const std::uint64_t* planes, std::uint8_t* pixel, std::ptrdiff_t pitch);
};

template <>
inline void DownsamplerSingleBlock<1>::drawLeaf(const std::uint64_t* planes, std::uint8_t* pixel, std::ptrdiff_t pitch)
{
    const __m128i bitOfColumn = _mm_set1_epi64x(std::int64_t(0x8040201008040201));
    for (int y = 0; y < 8; ++y) {
        const __m128i row = _mm_and_si128(_mm_set1_epi8(char(*planes >> 8 * y)), bitOfColumn);
        _mm_storeu_si64(pixel + y * pitch, _mm_cmpeq_epi8(row, bitOfColumn));
    }
}

template <>
inline void DownsamplerSingleBlock<4>::drawLeaf(const std::uint64_t* planes, std::uint8_t* pixel, std::ptrdiff_t pitch)
{
    constexpr std::uint32_t kLeftColumns = 0x0F0F0F0F;
    for (int y = 0; y < 2; ++y) {
        const auto fourRows = std::uint32_t(*planes >> 32 * y);
        const Int2 counts = countBitsInHalves(_mm_set_epi64x(fourRows & ~kLeftColumns, fourRows & kLeftColumns));
        pixel[y * pitch] = saturateToByte(16 * counts.x);
        pixel[y * pitch + 1] = saturateToByte(16 * counts.y);
    }
}

template <>
inline void DownsamplerSingleBlock<8>::drawLeaf(const std::uint64_t* planes, std::uint8_t* pixel, std::ptrdiff_t)
{
    *pixel = saturateToByte(4 * countVoxels(*planes));
}

// Four leaves share a pixel, and each adds its voxels.
struct Downsampler16 {
    static constexpr Int3 kFactors = {16, 16, 1};

    static void drawLeaf(const std::uint64_t* planes, std::uint8_t* pixel, std::ptrdiff_t)
    {
        *pixel = saturateToByte(*pixel + countVoxels(*planes));
    }
};

// A pixel is Planes whole planes of a leaf.
template <int Planes>
struct DownsamplerVolume {
    static constexpr Int3 kFactors = {8, 8, Planes};

    static void drawLeaf(const std::uint64_t* planes, std::uint8_t* pixel, std::ptrdiff_t)
    {
        Int2 counts;
        for (int z = 0; z < Planes; z += 2)
            counts += countBitsInHalves(_mm_set_epi64x(planes[z + 1], planes[z]));
        *pixel = std::uint8_t((counts.x + counts.y) * 255 / (64 * Planes));
    }
};

} // namespace kelvane
