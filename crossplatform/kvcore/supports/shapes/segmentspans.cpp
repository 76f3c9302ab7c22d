#include "kvcore/supports/shapes/segmentspans.h"

#include <algorithm>
#include <emmintrin.h>

namespace kelvane {
namespace {

// Sixteen positions counted from x0, as bytes that saturate far outside a leaf.
__m128i offsetsFrom(std::int32_t x0, const std::int32_t* positions)
{
    const auto four = [&](int index) {
        return _mm_sub_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(positions) + index), _mm_set1_epi32(x0));
    };
    return _mm_packs_epi16(_mm_packs_epi32(four(0), four(1)), _mm_packs_epi32(four(2), four(3)));
}

// In each byte, the bits whose number is below that byte's value.
__m128i bitsBelow(__m128i counts)
{
    __m128i bits = _mm_setzero_si128();
#pragma GCC unroll 8
    for (int bit = 7; bit >= 0; --bit)
        bits = _mm_sub_epi8(_mm_add_epi8(bits, bits), _mm_cmpgt_epi8(counts, _mm_set1_epi8(char(bit))));
    return bits;
}

} // namespace

SegmentSpanList::Interval SegmentSpanList::hull() const
{
    Interval hull{kFar, -kFar};
    for (int row = 0; row < kRows; ++row)
        hull = {std::min(hull.start, start[row]), std::max(hull.end, end[row])};
    return hull;
}

SegmentSpanList::Interval SegmentSpanList::core() const
{
    Interval core{-kFar, kFar};
    for (int row = 0; row < kRows; ++row)
        core = {std::max(core.start, start[row]), std::min(core.end, end[row])};
    return core;
}

VoxelMask SegmentSpanList::voxelsFrom(std::int32_t x0) const
{
    VoxelMask voxels;
    for (int row = 0; row < kRows; row += 16) {
        const __m128i beforeStart = bitsBelow(offsetsFrom(x0, &start[row]));
        const __m128i beforeEnd = bitsBelow(offsetsFrom(x0, &end[row]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&voxels.planes[row / 8]), _mm_andnot_si128(beforeStart, beforeEnd));
    }
    return voxels;
}

bool SegmentSpanList::reaches(std::int32_t x0) const
{
    // Without a branch, so that the loop runs four rows at a time.
    int reached = 0;
    for (int row = 0; row < kRows; ++row)
        reached |= int(start[row] < x0 + 8) & int(end[row] >= x0);
    return reached != 0;
}

} // namespace kelvane
