// Walks one layer of a finished volume and hands every occupied region to a handler, at the coarsest level that
// describes it. The regions are the same for the eight layers of a slab (z with its low three bits cleared).
//
// A handler has
//
//     Status fullBlock(int x, int y, int width, int height);        // a solid square of 64 or 8 voxels
//     void mixedBlock1(int x, int y, int z, const Block1& block);   // plane z & 7 is the walked layer
//
// and may have its own descent, which then takes the place of the visitor's:
//
//     Status mixedBlock2(int x, int y, int z, const Block2& block);
#pragma once

#include "kvcore/slicing/blockstorage/containersset.h"

namespace kelvane {

// Borrows the volume, which must not change during a walk. Walks may run side by side.
class CBlocksVisitor {
public:
    explicit CBlocksVisitor(const ContainersSet& volume) : volume_(volume) {}

    const ContainersSet& volume() const { return volume_; }
    Int3 origin() const { return volume_.box().origin; }
    Int3 end() const { return volume_.box().end; }

    // Requires origin().z <= z < end().z. kPointer tells of a mixed state without its block.
    template <class Handler>
    Status enumBlocksInLayer(int z, Handler&& handler) const
    {
        return enumBlocksInRows(origin().y, end().y, z, handler);
    }

    // Whether a walk of layer z would find nothing, as level 3 alone tells.
    bool isLayerEmpty(int z) const
    {
        for (int y = origin().y; y < end().y; y += Block3::kSize.y) {
            for (int x = origin().x; x < end().x; x += Block3::kSize.x) {
                const Block3& cell = volume_.level3.at({x, y, z});
                const int plane = Block3::positionOf({x, y, z}).z;
                if ((cell.full.planes[plane] | cell.mixed.planes[plane]) != 0)
                    return false;
            }
        }
        return true;
    }

    // The same for a band of the layer, so that threads can share it. Both bounds are multiples of 64.
    template <class Handler>
    Status enumBlocksInRows(int fromY, int toY, int z, Handler&& handler) const
    {
        const int fromX = origin().x, toX = end().x;
        for (int y = fromY; y < toY; y += Block2::kSize.y) {
            for (int x = fromX; x < toX; x += Block2::kSize.x) {
                const BlockState state = volume_.getBlock2State({x, y, z});
                if (state == BlockState::Full)
                    KV_CHECK_AS("enumBlocksInLayer", handler.fullBlock(x, y, Block2::kSize.x, Block2::kSize.y));
                else if (state == BlockState::Mixed)
                    KV_CHECK_AS("enumBlocksInLayer", descend(handler, x, y, z));
            }
        }
        return kOk;
    }

    // Visits the leaves of the block at (x, y) column by column. They are all looked up before the first is visited,
    // so that the cache misses of the lookups overlap instead of following one another.
    template <class Handler>
    Status mixedBlock2(Handler& handler, int x, int y, int z, const Block2& block) const
    {
        const int plane = Block2::positionOf({x, y, z}).z;
        const std::uint64_t full = block.full.planes[plane], occupied = full | block.mixed.planes[plane];
        const auto leafAt = [&](int bit) {
            return Int3{x + bit % 8 * Block1::kSize.x, y + bit / 8 * Block1::kSize.y, z};
        };
        const Block1* leaves[64];
        for (std::uint64_t rest = occupied & ~full; rest != 0; rest &= rest - 1)
            volume_.level1.prefetch(leafAt(std::countr_zero(rest)));
        for (std::uint64_t rest = occupied & ~full; rest != 0; rest &= rest - 1) {
            const int bit = std::countr_zero(rest);
            __builtin_prefetch(leaves[bit] = volume_.level1.find(leafAt(bit)));
        }
        for (int column = 0; column < 8; ++column) {
            for (std::uint64_t rest = occupied & kFirstColumn << column; rest != 0; rest &= rest - 1) {
                const int bit = std::countr_zero(rest);
                const Int3 at = leafAt(bit);
                if (full >> bit & 1)
                    static_cast<void>(handler.fullBlock(at.x, at.y, Block1::kSize.x, Block1::kSize.y));
                else if (const Block1* leaf = leaves[bit])
                    handler.mixedBlock1(at.x, at.y, z, *leaf);
                else
                    return KV_FAIL(kPointer);
            }
        }
        return kOk;
    }

private:
    template <class Handler>
    Status descend(Handler& handler, int x, int y, int z) const
    {
        const Block2* block = volume_.level2.find({x, y, z});
        if (!block)
            return kPointer;
        if constexpr (requires { handler.mixedBlock2(x, y, z, *block); })
            return handler.mixedBlock2(x, y, z, *block);
        else
            return mixedBlock2(handler, x, y, z, *block);
    }

    const ContainersSet& volume_;
};

} // namespace kelvane
