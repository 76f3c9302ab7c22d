/*
 * Checks that images are created cleared and within their size limits, and that no pixel is
 * overlooked by isEmpty or XOR.
 */
#include "support/images.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

TEST(Image8, CreateClearsOrRefuses)
{
    Image8 image;
    ASSERT_EQ(image.create({32767, 1}), kOk);
    // Marks the last pixel, to show that a refused size leaves the old image alone.
    image.pixels().back() = 9;
    for (const Int2 size : {Int2{0, 10}, Int2{10, 0}, Int2{32768, 1}, Int2{1, 32768}, Int2{-4, -4}}) {
        EXPECT_EQ(image.create(size), kInvalidArg);
        EXPECT_EQ(image.row(0)[32766], 9);
    }
    // The same size again reports kFalse but still clears.
    EXPECT_EQ(image.create({32767, 1}), kFalse);
    EXPECT_EQ(litArea(image), 0);
}

TEST(Image8, EveryPixelCountsForEmptinessAndXor)
{
    EXPECT_TRUE(Image8().isEmpty());
    for (int lit = 0; lit < 35; ++lit) {
        const Image8 dot = makeImage({7, 5}, [&](int x, int y) { return y * 7 + x == lit; });
        Image8 image = dot;
        EXPECT_FALSE(image.isEmpty()) << lit;
        EXPECT_TRUE((image ^= dot).isEmpty()) << lit;
    }
}

} // namespace
} // namespace kelvane::test
