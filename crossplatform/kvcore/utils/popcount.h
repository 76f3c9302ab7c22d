// The number of set bits in each of sixteen bytes, in a variant for each instruction set.
#pragma once

#include "kvcore/platform/cpufeatures.h"

#include <emmintrin.h>

namespace kelvane {

using PopcountBytes = __m128i (*)(__m128i);

__m128i popcountBytesSse2(__m128i bytes);
__m128i popcountBytesSsse3(__m128i bytes);
__m128i popcountBytesXop(__m128i bytes);

// The best variant that needs no more than `features`.
PopcountBytes choosePopcountBytes(const CpuFeatures& features);

// The variant in use: the SSE2 one until the application, when it is created, chooses.
extern PopcountBytes gPopcountBytes;

} // namespace kelvane
