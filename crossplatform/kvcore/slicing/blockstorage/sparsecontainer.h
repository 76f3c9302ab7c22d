// One sparse level of the voxel volume: the blocks that exist, found by any voxel position inside them.
// Positions must lie inside the level's box. Adding a block moves no other; removing one may.
#pragma once

#include "kvcore/slicing/blockstorage/blockindex.h"
#include "kvcore/slicing/blockstorage/keytable.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/numeric.h"

#include <memory>

namespace kelvane {

struct MemoryStats {
    std::size_t count = 0;
    std::size_t bytesAllocated = 0;
    std::size_t bytesUsed = 0;
};

template <class BlockType, class Keys = BlockKeys>
class SparseContainer {
public:
    using Block = BlockType;
    using Index = typename Keys::template Index<Block>;
    using Key = typename Index::Key;

    // Empties the level and makes it cover the box.
    Status resize(const VoxelBox& box)
    {
        KV_CHECK(index_.resize(box));
        keys_ = {};
        pages_.clear();
        return kOk;
    }

    const Index& index() const { return index_; }

    // The blocks are numbered from 0 to size() - 1, in no order to rely on.
    std::uint32_t size() const { return keys_.size(); }
    Int3 originAt(std::uint32_t number) const { return index_.originOf(keys_[number]); }
    const Block& operator[](std::uint32_t number) const { return record(number); }
    Block& operator[](std::uint32_t number) { return record(number); }

    const Block* find(Int3 voxel) const { return lookUp(voxel); }
    Block* find(Int3 voxel) { return lookUp(voxel); }

    // A new block is all zero.
    Block& findOrCreate(Int3 voxel) { return findOrCreateKey(index_.keyOf(voxel)); }
    Block& findOrCreateKey(Key key)
    {
        const std::uint32_t number = keys_.find(key);
        return number != keys_.kNone ? record(number) : allocBlock(key);
    }

    void remove(Int3 voxel)
    {
        if (const std::uint32_t number = keys_.find(index_.keyOf(voxel)); number != keys_.kNone)
            removeAt(number);
    }

    // Removes the blocks for which drop(origin, block) holds.
    template <class Predicate>
    void removeIf(const Predicate& drop)
    {
        for (std::uint32_t number = size(); number-- > 0;) {
            if (drop(originAt(number), record(number)))
                removeAt(number);
        }
    }

    // Gives back the pages that removals have emptied.
    void compactContainer() { pages_.resize(ceilDiv(size(), kPageBlocks)); }

    MemoryStats getMemoryStats() const
    {
        return {size(), pages_.size() * kPageBytes + keys_.bytesAllocated(),
                size() * sizeof(Block) + keys_.bytesUsed()};
    }

private:
    static constexpr std::uint32_t kPageBlocks = 16384;
    static constexpr std::size_t kPageBytes = kPageBlocks * sizeof(Block);
    static constexpr std::align_val_t kCacheLine{64};

    // Pages are raw memory: the system backs only the part that has been written.
    struct FreePage {
        void operator()(Block* page) const { ::operator delete(page, kCacheLine); }
    };
    using Page = std::unique_ptr<Block[], FreePage>;

    Block& record(std::uint32_t number) const { return pages_[number / kPageBlocks][number % kPageBlocks]; }

    Block* lookUp(Int3 voxel) const
    {
        const std::uint32_t number = keys_.find(index_.keyOf(voxel));
        return number != keys_.kNone ? &record(number) : nullptr;
    }

    Block& allocBlock(Key key)
    {
        if (size() / kPageBlocks == pages_.size())
            pages_.push_back(Page(static_cast<Block*>(::operator new(kPageBytes, kCacheLine))));
        return record(keys_.add(key)) = Block{};
    }

    void removeAt(std::uint32_t number)
    {
        record(number) = record(size() - 1);
        keys_.remove(number);
    }

    Index index_;
    KeyTable<Key> keys_;
    std::vector<Page> pages_;
};

using BitsContainer = SparseContainer<Block1>;
using Block2Container = SparseContainer<Block2>;

} // namespace kelvane
