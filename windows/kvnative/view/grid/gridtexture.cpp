/*
 * Builds each mip level by filling it with blank BC4 blocks and then overwriting the index bits of
 * the texels on the grid lines. All blocks share the same two endpoints, so a line differs from
 * its surroundings only in its indices.
 */
#include "kvnative/view/grid/gridtexture.h"

#include "kvcore/utils/numeric.h"

namespace kelvane::win {
namespace {

constexpr int kMinorLines = 5;
constexpr int kSmallestSideWithMinorLines = 64;

// A block is two endpoint bytes and a three-bit index for each texel. With the lower endpoint first, 6 means zero.
enum class Texel : std::uint64_t { Minor = 0, Major = 1, Blank = 6 };

constexpr std::uint64_t withTexel(std::uint64_t block, int x, int y, Texel texel)
{
    // The endpoints take bits 0 to 15. Texel x = 1, y = 2 is number 9, so its index starts at bit
    // 16 + 27 = 43.
    const int shift = 16 + 3 * (kGridBlockSide * y + x);
    return (block & ~(std::uint64_t(7) << shift)) | std::uint64_t(texel) << shift;
}

constexpr std::uint64_t blankBlock(std::uint8_t major, std::uint8_t minor)
{
    // The minor value must be the first endpoint and no greater than the major one: BC4 then reads
    // index 6 as zero instead of a blend.
    std::uint64_t block = minor | major << 8;
    for (int y = 0; y < kGridBlockSide; ++y)
        for (int x = 0; x < kGridBlockSide; ++x)
            block = withTexel(block, x, y, Texel::Blank);
    return block;
}

void setTexel(GridTextureLevel& level, int x, int y, Texel texel)
{
    std::uint64_t& block = level.blocks[y / kGridBlockSide * (level.side / kGridBlockSide) + x / kGridBlockSide];
    block = withTexel(block, x % kGridBlockSide, y % kGridBlockSide, texel);
}

void drawRowAndColumn(GridTextureLevel& level, int position, Texel texel)
{
    for (int along = 0; along < level.side; ++along) {
        setTexel(level, along, position, texel);
        setTexel(level, position, along, texel);
    }
}

} // namespace

std::vector<GridTextureLevel> buildGridTexture(int size, std::uint8_t major, std::uint8_t minor)
{
    std::vector<GridTextureLevel> levels;
    for (int side = size; side >= kGridBlockSide; side /= 2) {
        GridTextureLevel& level = levels.emplace_back();
        level.side = side;
        level.blocks.assign(square(std::size_t(side / kGridBlockSide)), blankBlock(major, minor));
        // At side 64 the minor lines fall on texels 11, 24, 37, 50 and 63. Smaller levels have
        // major lines alone.
        if (side >= kSmallestSideWithMinorLines)
            for (int line = 1; line <= kMinorLines; ++line)
                drawRowAndColumn(level, side * line / kMinorLines - 1, Texel::Minor);
        // Drawn last, so that the major line wins where it crosses minor ones.
        drawRowAndColumn(level, 0, Texel::Major);
    }
    return levels;
}

} // namespace kelvane::win
