#include "kvnative/utils/errortext.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

TEST(ErrorText, ComesFromDirect3dThenTheSystemThenTheDigits)
{
    EXPECT_EQ(win::errorText(std::int32_t(0x88760868)), "Device lost");
    EXPECT_EQ(win::errorText(kNoViewConfig), "Unknown error code -7 (0xFFFFFFF9)");

    const std::string system = win::errorText(kInvalidArg);
    EXPECT_FALSE(system.starts_with("Unknown")) << system;
    EXPECT_EQ(system.find_last_not_of(" \r\n"), system.size() - 1);
}

} // namespace
} // namespace kelvane::test
