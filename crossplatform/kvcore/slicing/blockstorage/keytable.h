// A hash table that numbers its keys from 0 without gaps, so that their values can lie in a plain array beside it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

namespace kelvane {

template <class Key>
class KeyTable {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    std::uint32_t size() const { return std::uint32_t(nodes_.size()); }
    Key operator[](std::uint32_t number) const { return nodes_[number].key; }

    std::uint32_t find(Key key) const
    {
        std::uint32_t number = bins_.empty() ? kNone : bins_[binOf(key)];
        while (number != kNone && nodes_[number].key != key)
            number = nodes_[number].next;
        return number;
    }

    // Gives a key that is not in the table yet the next number.
    std::uint32_t add(Key key)
    {
        if (nodes_.size() == bins_.size())
            rehash(std::max<std::size_t>(2 * bins_.size(), kLeastBins));
        std::uint32_t& head = bins_[binOf(key)];
        nodes_.push_back({key, head});
        return head = size() - 1;
    }

    // The last key takes over the number.
    void remove(std::uint32_t number)
    {
        linkTo(number) = nodes_[number].next;
        if (const std::uint32_t last = size() - 1; number != last) {
            linkTo(last) = number;
            nodes_[number] = nodes_[last];
        }
        nodes_.pop_back();
    }

    // Keeps the memory.
    void clear()
    {
        nodes_.clear();
        std::fill(bins_.begin(), bins_.end(), kNone);
    }

    std::size_t bytesAllocated() const { return nodes_.capacity() * sizeof(Node) + bins_.size() * sizeof(bins_[0]); }
    std::size_t bytesUsed() const { return nodes_.size() * sizeof(Node); }

private:
    static constexpr std::size_t kLeastBins = 256;

    struct Node {
        Key key;
        std::uint32_t next;
    };

    // Runs of sixteen keys are scattered; within a run, neighbours share a cache line of bins.
    std::size_t binOf(Key key) const
    {
        constexpr Key kGoldenRatio = Key(0x9E3779B97F4A7C15 >> (64 - kKeyBits));
        return std::size_t((Key((key >> 4) * kGoldenRatio) >> shift_) ^ (key & 15));
    }

    std::uint32_t& linkTo(std::uint32_t number)
    {
        std::uint32_t* link = &bins_[binOf(nodes_[number].key)];
        while (*link != number)
            link = &nodes_[*link].next;
        return *link;
    }

    void rehash(std::size_t binCount)
    {
        if (binCount > INT32_MAX)
            throw std::bad_alloc();
        nodes_.reserve(binCount);
        bins_ = std::vector<std::uint32_t>(binCount, kNone);
        shift_ = kKeyBits - std::countr_zero(binCount);
        for (std::uint32_t number = 0; number < size(); ++number) {
            std::uint32_t& head = bins_[binOf(nodes_[number].key)];
            nodes_[number].next = head;
            head = number;
        }
    }

    static constexpr int kKeyBits = 8 * sizeof(Key);

    std::vector<Node> nodes_;
    std::vector<std::uint32_t> bins_;
    int shift_ = 0;
};

} // namespace kelvane
