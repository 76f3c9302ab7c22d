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
    BlockCache(Container& target, Mutex& mergeLock)
        : target_(target.map()), mergeLock_(mergeLock), index_(target.index())
    {
    }

    // The block to add to, for a voxel inside the target's box. The reference lasts until the next call.
    Block& getBlock(Int3 voxel)
    {
        const Key key = index_.keyOf(voxel);
        if (!last_ || key != lastKey_) {
            Block* cached = blocks_.find(key);
            last_ = cached ? cached : &add(key);
            lastKey_ = key;
        }
        return *last_;
    }

    // What has not been flushed when the cache is destroyed is dropped.
    void flush()
    {
        {
            const std::lock_guard lock(mergeLock_);
            target_.merge(blocks_);
            targetNeedsPage_ = target_.isShortOfPages();
        }
        blocks_.clear();
        last_ = nullptr;
    }

private:
    using Key = typename Container::Key;

    // Stays within a core's own cache, and holds the lock only briefly.
    static constexpr std::uint32_t kCapacity = 2048;

    [[gnu::noinline]] Block& add(Key key)
    {
        if (blocks_.size() == kCapacity) {
            flush();
            if (targetNeedsPage_)
                supplyPage();
        }
        return blocks_.add(key);
    }

    void supplyPage()
    {
        auto page = target_.preparePage();
        const std::lock_guard lock(mergeLock_);
        target_.addPage(std::move(page));
    }

    typename Container::Map& target_;
    Mutex& mergeLock_;
    typename Container::Index index_;
    BlockMap<Key, Block, kCapacity> blocks_;
    Key lastKey_ = 0;
    Block* last_ = nullptr;
    bool targetNeedsPage_ = false;
};

} // namespace kelvane
