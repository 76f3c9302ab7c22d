#include "kvcore/utils/popcount.h"

#include <x86intrin.h>

namespace kelvane {
namespace {

__m128i bitsPerNibble()
{
    return _mm_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
}

__m128i lowNibbles(__m128i bytes)
{
    return _mm_and_si128(bytes, _mm_set1_epi8(0x0F));
}

} // namespace

PopcountBytes gPopcountBytes = popcountBytesSse2;

__m128i popcountBytesSse2(__m128i bytes)
{
    // A nibble n has n - n/2 - n/4 - n/8 bits set. Each shift is of the value masked before it, so x >> 2 and x >> 3
    // come masked by 0x33 and 0x11: masked by 0x77 alone, they would keep bits of the nibble above.
    __m128i counts = bytes;
    for (int shift = 1; shift < 4; ++shift) {
        bytes = _mm_and_si128(_mm_srli_epi16(bytes, 1), _mm_set1_epi8(0x77));
        counts = _mm_sub_epi8(counts, bytes);
    }
    return lowNibbles(_mm_add_epi8(counts, _mm_srli_epi16(counts, 4)));
}

[[gnu::target("ssse3")]] __m128i popcountBytesSsse3(__m128i bytes)
{
    const __m128i table = bitsPerNibble();
    return _mm_add_epi8(_mm_shuffle_epi8(table, lowNibbles(bytes)),
                        _mm_shuffle_epi8(table, lowNibbles(_mm_srli_epi16(bytes, 4))));
}

[[gnu::target("xop")]] __m128i popcountBytesXop(__m128i bytes)
{
    const __m128i table = bitsPerNibble();
    const __m128i highNibbles = _mm_shl_epi8(bytes, _mm_set1_epi8(-4));
    return _mm_add_epi8(_mm_perm_epi8(table, table, lowNibbles(bytes)), _mm_perm_epi8(table, table, highNibbles));
}

PopcountBytes choosePopcountBytes(const CpuFeatures& features)
{
    if (features.xop)
        return popcountBytesXop;
    return features.ssse3 ? popcountBytesSsse3 : popcountBytesSse2;
}

} // namespace kelvane
