// One sparse level of the voxel volume: the blocks that exist, found by any voxel position inside them.
// Positions must lie inside the level's box. Adding a block moves no other; removing one may.
#pragma once

#include "kvcore/slicing/blockstorage/blockindex.h"
#include "kvcore/slicing/blockstorage/blockmap.h"
#include "kvcore/utils/failure.h"

namespace kelvane {

template <class BlockType, class Keys = BlockKeys>
class SparseContainer {
public:
    using Block = BlockType;
    using Index = typename Keys::template Index<Block>;
    using Key = typename Index::Key;
    using Map = BlockMap<Key, Block, 16384>;

    // Empties the level and makes it cover the box.
    Status resize(const VoxelBox& box)
    {
        KV_CHECK(index_.resize(box));
        map_ = {};
        return kOk;
    }

    // For writers that work with keys.
    const Index& index() const { return index_; }
    Map& map() { return map_; }

    // The blocks are numbered from 0 to size() - 1, in no order to rely on.
    std::uint32_t size() const { return map_.size(); }
    Key keyAt(std::uint32_t number) const { return map_.keyAt(number); }
    Int3 originAt(std::uint32_t number) const { return index_.originOf(keyAt(number)); }
    const Block& operator[](std::uint32_t number) const { return map_.blockAt(number); }
    Block& operator[](std::uint32_t number) { return map_.blockAt(number); }

    const Block* find(Int3 voxel) const { return map_.find(index_.keyOf(voxel)); }
    void prefetch(Int3 voxel) const { map_.prefetch(index_.keyOf(voxel)); }
    Block* find(Int3 voxel) { return map_.find(index_.keyOf(voxel)); }

    // A new block is all zero.
    Block& findOrCreate(Int3 voxel)
    {
        Block* block = find(voxel);
        return block ? *block : map_.add(index_.keyOf(voxel));
    }

    // Requires that there is no block at the voxel yet.
    Block& create(Int3 voxel) { return map_.add(index_.keyOf(voxel)); }

    void remove(Int3 voxel) { map_.remove(index_.keyOf(voxel)); }

    // Removes the blocks for which drop(origin, block) holds.
    template <class Predicate>
    void removeIf(const Predicate& drop)
    {
        for (std::uint32_t number = size(); number-- > 0;) {
            if (drop(originAt(number), map_.blockAt(number)))
                map_.removeAt(number);
        }
    }

    void compactContainer() { map_.freeEmptyPages(); }
    MemoryStats getMemoryStats() const { return map_.getMemoryStats(); }

private:
    Index index_;
    Map map_;
};

using BitsContainer = SparseContainer<Block1>;
using Block2Container = SparseContainer<Block2>;

} // namespace kelvane
