// A hash map from keys to blocks. Its entries are numbered from 0 without gaps and lie in large pages, so no block
// costs an allocation and a walk over all of them reads memory in order. Adding a block moves no other; removing one
// gives its number to the last.
#pragma once

#include "kvcore/utils/numeric.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace kelvane {

struct MemoryStats {
    std::size_t count = 0;
    std::size_t bytesAllocated = 0;
    std::size_t bytesUsed = 0;
};

template <class Key, class Block, std::uint32_t PageBlocks>
class BlockMap {
    struct Node {
        Key key;
        std::uint32_t next;
    };

    struct alignas(64) PageData {
        Block blocks[PageBlocks];
        Node nodes[PageBlocks];
    };

    struct FreePage {
        void operator()(PageData* page) const { ::operator delete(page, std::align_val_t(alignof(PageData))); }
    };

public:
    using Page = std::unique_ptr<PageData, FreePage>;

    // A map that was moved from is empty.
    BlockMap() = default;
    BlockMap(BlockMap&& other) noexcept { *this = std::move(other); }
    BlockMap& operator=(BlockMap&& other) noexcept
    {
        pages_ = std::exchange(other.pages_, {});
        bins_ = std::exchange(other.bins_, {});
        size_ = std::exchange(other.size_, 0);
        shift_ = other.shift_;
        return *this;
    }

    std::uint32_t size() const { return size_; }
    Key keyAt(std::uint32_t number) const { return node(number).key; }
    Block& blockAt(std::uint32_t number) const { return pages_[number / PageBlocks]->blocks[number % PageBlocks]; }

    Block* find(Key key) const
    {
        const std::uint32_t number = numberOf(key);
        return number != kNone ? &blockAt(number) : nullptr;
    }

    // Starts to read where a lookup of the key begins, so that several lookups can wait for memory at once.
    void prefetch(Key key) const
    {
        if (!bins_.empty())
            __builtin_prefetch(&bins_[binOf(key)]);
    }

    // Requires a key that is not in the map.
    Block& add(Key key, const Block& block = {})
    {
        if (size_ == bins_.size())
            rehash(std::max<std::size_t>(2 * bins_.size(), kLeastBins));
        if (room() == 0)
            addPage(allocatePage());
        node(size_).key = key;
        link(size_);
        return blockAt(size_++) = block;
    }

    // ORs each of the other's blocks into the one with its key. Works in groups whose cache misses overlap.
    template <class Other>
    void merge(const Other& other)
    {
        constexpr std::uint32_t kGroup = 32;
        for (std::uint32_t first = 0; first < other.size(); first += kGroup) {
            const std::uint32_t count = std::min(kGroup, other.size() - first);
            Block* found[kGroup];
            for (std::uint32_t at = 0; at < count && size_ > 0; ++at)
                __builtin_prefetch(&bins_[binOf(other.keyAt(first + at))]);
            for (std::uint32_t at = 0; at < count; ++at)
                __builtin_prefetch(found[at] = find(other.keyAt(first + at)));
            for (std::uint32_t at = 0; at < count; ++at) {
                if (found[at])
                    *found[at] |= other.blockAt(first + at);
                else
                    add(other.keyAt(first + at), other.blockAt(first + at));
            }
        }
    }

    void remove(Key key)
    {
        if (const std::uint32_t number = numberOf(key); number != kNone)
            removeAt(number);
    }

    void removeAt(std::uint32_t number)
    {
        linkTo(number) = node(number).next;
        if (number != --size_) {
            linkTo(size_) = number;
            node(number) = node(size_);
            blockAt(number) = blockAt(size_);
        }
    }

    // Keeps the memory.
    void clear()
    {
        size_ = 0;
        std::ranges::fill(bins_, kNone);
    }

    void freeEmptyPages() { pages_.resize(ceilDiv(size_, PageBlocks)); }

    // The first write to fresh memory is slow, so writers that share a map prepare its pages outside their lock.
    bool isShortOfPages() const { return room() < 2 * PageBlocks; }
    static Page preparePage()
    {
        Page page = allocatePage();
        std::memset(static_cast<void*>(page.get()), 0, sizeof(PageData));
        return page;
    }
    void addPage(Page page) { pages_.push_back(std::move(page)); }

    MemoryStats getMemoryStats() const
    {
        return {size_, pages_.size() * sizeof(PageData) + bins_.size() * sizeof(bins_[0]),
                size_ * (sizeof(Block) + sizeof(Node))};
    }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr std::size_t kLeastBins = 256;
    static constexpr int kKeyBits = 8 * sizeof(Key);

    // Not initialised: the system backs only the part that has been written.
    static Page allocatePage()
    {
        return Page(static_cast<PageData*>(::operator new(sizeof(PageData), std::align_val_t(alignof(PageData)))));
    }

    std::size_t room() const { return pages_.size() * PageBlocks - size_; }
    Node& node(std::uint32_t number) const { return pages_[number / PageBlocks]->nodes[number % PageBlocks]; }

    // Runs of sixteen keys are scattered; within a run, neighbours share a cache line of bins.
    std::size_t binOf(Key key) const
    {
        constexpr Key kGoldenRatio = Key(0x9E3779B97F4A7C15 >> (64 - kKeyBits));
        return std::size_t((Key((key >> 4) * kGoldenRatio) >> shift_) ^ (key & 15));
    }

    std::uint32_t numberOf(Key key) const
    {
        std::uint32_t number = bins_.empty() ? kNone : bins_[binOf(key)];
        while (number != kNone && node(number).key != key)
            number = node(number).next;
        return number;
    }

    void link(std::uint32_t number) { node(number).next = std::exchange(bins_[binOf(keyAt(number))], number); }

    std::uint32_t& linkTo(std::uint32_t number)
    {
        std::uint32_t* link = &bins_[binOf(keyAt(number))];
        while (*link != number)
            link = &node(*link).next;
        return *link;
    }

    void rehash(std::size_t binCount)
    {
        if (binCount > INT32_MAX)
            throw std::bad_alloc();
        bins_ = std::vector<std::uint32_t>(binCount, kNone);
        shift_ = kKeyBits - std::countr_zero(binCount);
        for (std::uint32_t number = 0; number < size_; ++number)
            link(number);
    }

    std::vector<Page> pages_;
    std::vector<std::uint32_t> bins_;
    std::uint32_t size_ = 0;
    int shift_ = 0;
};

} // namespace kelvane
