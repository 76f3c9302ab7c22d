// Supports mostly pass through empty space, so the volume is asked first and the shape only where there is something.
#include "kvcore/supports/shapes/freespace.h"

#include "kvcore/supports/shapes/segmentspans.h"

namespace kelvane {
namespace {

// Stands in for a block known to be full, so that it runs through the same row loop without a
// lookup in level2.
constexpr Block2 kSolidBlock{.full = PositionMask::all()};

// The leaves of one row of a Block2, with x as the bit number.
struct LeafRow {
    // The origin is that of the whole block, even when the search starts at a later leaf, because
    // bit 0 means the block's first leaf.
    Int3 origin;
    unsigned full, occupied;

    std::int32_t xOf(int leaf) const { return origin.x + leaf * Block1::kSize.x; }
    // Requires a set bit. For 0b110100 the box runs from leaf 2 up to but not including leaf 6,
    // with the gap at leaf 3 inside it.
    VoxelBox occupiedVoxels() const
    {
        const Int3 end = origin + Block1::kSize;
        return {{xOf(std::countr_zero(occupied)), origin.y, origin.z}, {xOf(std::bit_width(occupied)), end.y, end.z}};
    }
};

// Goes from cheap to dear: the box test may spare the spans, and the spans may spare the lookup of
// a leaf.
bool hitsRow(const ContainersSet& set, const SupportShape& shape, const LeafRow& row)
{
    if (row.occupied == 0 || !shape.mayReach(row.occupiedVoxels()))
        return false;

    // Worked out once and shared by all leaves of the row, as spans are not clipped to a block.
    SegmentSpanList spans;
    shape.traits->rasterizeSpans(shape, spans, row.origin.y, row.origin.z);
    for (unsigned rest = row.occupied; rest != 0; rest &= rest - 1) {
        const int leaf = std::countr_zero(rest);
        const std::int32_t x = row.xOf(leaf);
        if (!spans.reaches(x))
            continue;
        if (row.full >> leaf & 1)
            return true;
        // A mixed leaf needs the voxels themselves, compared with those the spans cover in it.
        const Block1* solid = set.level1.find({x, row.origin.y, row.origin.z});
        if (solid && (*solid & spans.voxelsFrom(x)).any())
            return true;
    }
    return false;
}

// `leaves` lie within the one Block2.
bool hitsBlock(const ContainersSet& set, const SupportShape& shape, const VoxelBox& leaves)
{
    const BlockState state = set.getBlock2State(leaves.origin);
    if (state == BlockState::Empty || !shape.mayReach(leaves))
        return false;
    const Block2* block = state == BlockState::Full ? &kSolidBlock : set.level2.find(leaves.origin);
    if (!block)
        return false;

    const std::int32_t blockX = blockOrigin<Block2>(leaves.origin).x;
    // Three leaves starting at position 2 give 0b111 << 2 = 0b11100.
    const unsigned columns = ((1u << leaves.size().x / Block1::kSize.x) - 1) << Block2::positionOf(leaves.origin).x;
    for (std::int32_t z = leaves.origin.z; z < leaves.end.z; z += Block1::kSize.z) {
        for (std::int32_t y = leaves.origin.y; y < leaves.end.y; y += Block1::kSize.y) {
            const Int3 position = Block2::positionOf({blockX, y, z});
            const int row = position.z * 8 + position.y;
            // Only `occupied` is cut to the columns; `full` may keep bits outside them, since
            // hitsRow walks the occupied ones.
            const unsigned full = block->full.row(row), occupied = (full | block->mixed.row(row)) & columns;
            if (hitsRow(set, shape, {{blockX, y, z}, full, occupied}))
                return true;
        }
    }
    return false;
}

} // namespace

// Visits the blocks that the shape's leaves touch and stops at the first hit. With no leaves
// inside the set the loops do not run and the space counts as free.
bool rasterizeSegment(const ContainersSet& set, const SupportShape& shape)
{
    const VoxelBox leaves = shape.leavesWithin(set.box());
    const Int3 first = blockOrigin<Block2>(leaves.origin);
    for (Int3 at = first; at.z < leaves.end.z; at.z += Block2::kSize.z) {
        for (at.y = first.y; at.y < leaves.end.y; at.y += Block2::kSize.y) {
            for (at.x = first.x; at.x < leaves.end.x; at.x += Block2::kSize.x) {
                // The walk starts on a block boundary, so the outer blocks are cut back to the
                // leaves. With blocks 64 wide and leaves from 40 to 200, the first piece is 40 to
                // 64 and the last 192 to 200.
                if (hitsBlock(set, shape, {max(at, leaves.origin), min(at + Block2::kSize, leaves.end)}))
                    return false;
            }
        }
    }
    return true;
}

} // namespace kelvane
