// Lets several threads write one level of a volume: each ORs its bits into a cache of its own, which is merged into
// the level under a shared lock when it fills up. Merging is a union, so the result never depends on the timing.
#pragma once

#include "kvcore/platform/sync.h"
#include "kvcore/slicing/blockstorage/sparsecontainer.h"

namespace kelvane {

// Aligned so that the caches of different threads share no cache line.
template <class Container>
class alignas(64) BlockCache {
public:
    using Block = typename Container::Block;

    // The target must have its size, and outlive the cache.
    BlockCache(Container& target, Mutex& mergeLock) : target_(target), mergeLock_(mergeLock), index_(target.index())
    {
        blocks_.reserve(kCapacity);
    }

    // The block to add to, for a voxel inside the target's box. The reference lasts until the next call.
    Block& getBlock(Int3 voxel)
    {
        const Key key = index_.keyOf(voxel);
        if (!last_ || key != lastKey_) {
            last_ = &findOrCreate(key);
            lastKey_ = key;
        }
        return *last_;
    }

    // What has not been flushed when the cache is destroyed is dropped.
    void flush()
    {
        {
            const std::lock_guard lock(mergeLock_);
            for (std::uint32_t number = 0; number < keys_.size(); ++number)
                target_.findOrCreateKey(keys_[number]) |= blocks_[number];
        }
        keys_.clear();
        blocks_.clear();
        last_ = nullptr;
    }

private:
    using Key = typename Container::Key;

    // Stays within a core's own cache, and holds the lock only briefly.
    static constexpr std::size_t kCapacity = 2048;

    Block& findOrCreate(Key key)
    {
        if (const std::uint32_t number = keys_.find(key); number != keys_.kNone)
            return blocks_[number];
        if (blocks_.size() == kCapacity)
            flush();
        keys_.add(key);
        return blocks_.emplace_back();
    }

    Container& target_;
    Mutex& mergeLock_;
    typename Container::Index index_;
    KeyTable<Key> keys_;
    std::vector<Block> blocks_;
    Key lastKey_ = 0;
    Block* last_ = nullptr;
};

} // namespace kelvane
