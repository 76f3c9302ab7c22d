/*
 * Unpacks the BC4 blocks of a generated grid texture and compares each texel of its six levels,
 * from 128 down to 4 a side, with the expected lines.
 */
#include "kvnative/view/grid/gridtexture.h"

#include <gtest/gtest.h>

#include <set>

namespace kelvane::test {
namespace {

// BC4 with its lower endpoint first, for the three indices that do not interpolate.
int decode(const win::GridTextureLevel& level, int x, int y)
{
    // Blocks lie row by row, side / 4 to a row. Texel (5, 2) is in block 1, with its index at bit
    // 16 + 3 * (2 * 4 + 1) = 43.
    const std::uint64_t block = level.blocks.at(y / 4 * (level.side / 4) + x / 4);
    const int index = block >> (16 + 3 * (y % 4 * 4 + x % 4)) & 7;
    // No expected value is -1, so an interpolating index fails the comparison.
    return index == 0 ? int(block & 0xFF) : index == 1 ? int(block >> 8 & 0xFF) : index == 6 ? 0 : -1;
}

TEST(GridTexture, EveryLevelHasLinesOfOneTexel)
{
    // The positions are side * k / 5 rounded down, less one: 128 / 5 gives 25, hence 24.
    const std::set<int> minorLines[] = {{24, 50, 75, 101, 127}, {11, 24, 37, 50, 63}, {}, {}, {}, {}};
    const std::vector<win::GridTextureLevel> levels = win::buildGridTexture(128, 200, 90);
    ASSERT_EQ(levels.size(), std::size(minorLines));

    for (std::size_t i = 0; i < levels.size(); ++i) {
        ASSERT_EQ(levels[i].side, 128 >> i);
        for (int y = 0; y < levels[i].side; ++y) {
            for (int x = 0; x < levels[i].side; ++x) {
                const bool onMinor = minorLines[i].contains(x) || minorLines[i].contains(y);
                ASSERT_EQ(decode(levels[i], x, y), x == 0 || y == 0 ? 200
                                                   : onMinor        ? 90
                                                                    : 0)
                    << i << ": " << x << ", " << y;
            }
        }
    }
}

} // namespace
} // namespace kelvane::test
