/*
 * Compares the byte-wise bit counts of each kernel chosen for a feature set with std::popcount,
 * using no features, SSSE3 alone if usable, and everything usable.
 */
#include "kvcore/utils/popcount.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>

namespace kelvane::test {
namespace {

TEST(Popcount, EveryKernelThatCanRunCountsEveryByte)
{
    const CpuFeatures usable = usableCpuFeatures();
    for (const CpuFeatures features : {CpuFeatures{}, CpuFeatures{.ssse3 = usable.ssse3}, usable}) {
        for (int first = 0; first < 256; ++first) {
            std::array<std::uint8_t, 16> bytes, expected;
            for (int i = 0; i < 16; ++i) {
                // The sum wraps at 256, so every lane meets every byte value while the 16 lanes
                // always differ: first 250 and i 1 give 31, with 5 bits set.
                bytes[i] = std::uint8_t(first + 37 * i);
                expected[i] = std::uint8_t(std::popcount(bytes[i]));
            }
            const __m128i counts = choosePopcountBytes(features)(std::bit_cast<__m128i>(bytes));
            ASSERT_EQ(std::bit_cast<decltype(bytes)>(counts), expected);
        }
    }
}

} // namespace
} // namespace kelvane::test
