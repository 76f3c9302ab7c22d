/*
 * Grows and floods pixels by shifting whole tile words, in which the neighbour in x is one bit
 * away and the neighbour in y eight. A Step splits a move of one pixel into what stays in the tile
 * and what crosses into the next; dilation uses the pair to find edge pixels, and the fill uses it
 * to spread. A step into a tile beyond the raster finds it clear and writes nothing.
 */
#include "kvcore/supports/find/morphology.h"

#include "kvcore/slicing/blockstorage/blocks.h"
#include "kvcore/utils/numeric.h"

#include <algorithm>

namespace kelvane {
namespace {

// Wider than any layer, and small enough for a table.
constexpr float kLargestRadius = 1 << 16;

constexpr TileWord kLastColumn = kFirstColumn << 7;

// A step of one pixel, and what it does to the pixels of a tile.
template <int Dx, int Dy>
struct Step {
    static constexpr Int2 offset{Dx, Dy};
    using Back = Step<-Dx, -Dy>;

    // Where the pixels that stay in their tile land.
    static constexpr TileWord inside(TileWord pixels)
    {
        // The edge column is masked off first, or its bits would wrap into another row: x = 7 of
        // row 0 is bit 7, and a plain shift would make it bit 8, which is x = 0 of row 1. Moves in
        // y need no mask, because the bits that leave fall off the word.
        return Dx < 0   ? (pixels & ~kFirstColumn) >> 1
               : Dx > 0 ? (pixels & ~kLastColumn) << 1
               : Dy < 0 ? pixels >> 8
                        : pixels << 8;
    }

    // Where the others land in the next tile.
    static constexpr TileWord across(TileWord pixels)
    {
        return Dx < 0   ? (pixels & kFirstColumn) << 7
               : Dx > 0 ? (pixels & kLastColumn) >> 7
               : Dy < 0 ? pixels << 56
                        : pixels >> 56;
    }
};

using Left = Step<-1, 0>;
using Right = Step<1, 0>;
using Up = Step<0, -1>;
using Down = Step<0, 1>;

constexpr TileWord withNeighbours(TileWord pixels)
{
    return pixels | Left::inside(pixels) | Right::inside(pixels) | Up::inside(pixels) | Down::inside(pixels);
}

// Calls visit(tile, pixels) with the neighbours that some pixels have in each of the adjoining tiles.
template <class Visitor>
void forEachSpill(const BitArray2& raster, Int2 tile, TileWord pixels, Visitor visit)
{
    const auto spill = [&](auto step) {
        if (step.across(pixels) != 0 && raster.hasTile(tile + step.offset))
            visit(tile + step.offset, step.across(pixels));
    };
    spill(Left{}), spill(Right{}), spill(Up{}), spill(Down{});
}

// The pixels of a tile whose neighbour on one side is clear.
template <class Side>
TileWord openTo(const BitArray2& raster, Int2 tile, TileWord pixels)
{
    // Moving the set pixels the opposite way marks those that have a set neighbour on this side;
    // the unmarked ones are open.
    const TileWord next = raster.hasTile(tile + Side::offset) ? raster.word(tile + Side::offset) : 0;
    return pixels & ~(Side::Back::inside(pixels) | Side::Back::across(next));
}

struct OpenSides {
    bool left, right, up, down;
};

// The part of the disk that faces a set neighbour is covered by that neighbour's disk.
void stampOpenSides(BitArray2& target, Int2 center, OpenSides open, const DiskKernel& kernel)
{
    // The disk has rows only up to radius - 1, so these bounds keep halfWidth inside its table as
    // well as y inside the raster.
    const std::int32_t top = open.up ? std::max(center.y - kernel.radius() + 1, 0) : center.y;
    const std::int32_t bottom = open.down ? std::min(center.y + kernel.radius(), target.height()) - 1 : center.y;
    for (std::int32_t y = top; y <= bottom; ++y) {
        const std::int32_t half = kernel.halfWidth(y - center.y);
        target.setSpan(center.x - (open.left ? half : 0), center.x + (open.right ? half : 0), y);
    }
}

} // namespace

DiskKernel::DiskKernel(float radius)
{
    // A radius of 4.2 becomes 5 and gives five rows: row 0 has half-width 5, row 3 has sqrt(25 -
    // 9) = 4 and row 4 has 3. NaN fails the comparison and gives no rows.
    const double whole = radius > 0 ? ceilToInt(std::min(radius, kLargestRadius)) : 0;
    for (double row = 0; row < whole; ++row)
        halfWidths_.push_back(roundAway(std::sqrt(square(whole) - square(row))));
}

void dilateByDisk(BitArray2& target, const BitArray2& source, const DiskKernel& kernel)
{
    target = source;
    if (kernel.radius() == 0)
        return;

    source.forEachTile([&](Int2 tile, TileWord pixels) {
        const TileWord left = openTo<Left>(source, tile, pixels), right = openTo<Right>(source, tile, pixels);
        const TileWord up = openTo<Up>(source, tile, pixels), down = openTo<Down>(source, tile, pixels);
        // Pixels with four set neighbours need no disk of their own, as the copy already holds
        // them. The sides come from the source, so disks stamped earlier do not change them.
        forEachPixel(tile, left | right | up | down, [&](Int2 pixel) {
            const auto holds = [bit = bitOfPixel(pixel)](TileWord side) { return (side & bit) != 0; };
            stampOpenSides(target, pixel, {holds(left), holds(right), holds(up), holds(down)}, kernel);
        });
    });
}

void clearDisk(BitArray2& raster, Int2 center, const DiskKernel& kernel)
{
    const std::int32_t end = std::min(center.y + kernel.radius(), raster.height());
    for (std::int32_t y = std::max(center.y - kernel.radius() + 1, 0); y < end; ++y) {
        const std::int32_t half = kernel.halfWidth(y - center.y);
        raster.clearSpan(center.x - half, center.x + half, y);
    }
}

void orDilatedTile(BitArray2& raster, Int2 tile, TileWord pixels)
{
    raster.word(tile) |= withNeighbours(pixels);
    forEachSpill(raster, tile, pixels, [&](Int2 next, TileWord spilled) { raster.word(next) |= spilled; });
}

std::span<const TilePixels> RegionFill::fillFrom(BitArray2& raster, TilePixels seed)
{
    taken_.clear();
    pending_.assign(1, seed);
    while (!pending_.empty()) {
        const auto [tile, candidates] = pending_.back();
        pending_.pop_back();

        TileWord& left = raster.word(tile);
        TileWord reached = 0;
        // Grows inside the tile until a round adds nothing. With 0b1011 left and bit 0 as
        // candidate, grown goes from 0b1 to 0b11 and stops there, since bit 2 is clear.
        for (TileWord grown = candidates & left; grown != reached; grown = withNeighbours(reached) & left)
            reached = grown;
        if (reached == 0)
            continue;

        // Cleared before the spill is looked at, so the fill cannot return to the same pixels and
        // has to end. A region that re-enters a tile elsewhere adds a second entry with different
        // pixels.
        left &= ~reached;
        taken_.push_back({tile, reached});
        forEachSpill(raster, tile, reached, [&](Int2 next, TileWord spilled) {
            if (raster.word(next) & spilled)
                pending_.push_back({next, spilled});
        });
    }
    return taken_;
}

} // namespace kelvane
