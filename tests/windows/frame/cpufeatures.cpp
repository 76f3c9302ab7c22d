#include "kvcore/utils/popcount.h"
#include "support/windows/cpuoverride.h"

namespace kelvane::test {
namespace {

// The features are read once per process, so no other test of this program may ask for them.
TEST(CpuOverride, CannotChooseAKernelThatTheProcessorLacks)
{
    const ScopedCpuOverride claimXopAndSsse3(0xC);
    ASSERT_EQ(getCpuFeatures(), (CpuFeatures{.ssse3 = true, .xop = true}));
    EXPECT_FALSE(usableCpuFeatures().sse41);

    const PopcountBytes kernel = choosePopcountBytes(usableCpuFeatures());
    EXPECT_EQ(kernel, __builtin_cpu_supports("xop") ? popcountBytesXop : popcountBytesSsse3);
    EXPECT_EQ(_mm_cvtsi128_si32(kernel(_mm_set1_epi8(0x55))), 0x04040404);
}

} // namespace
} // namespace kelvane::test
