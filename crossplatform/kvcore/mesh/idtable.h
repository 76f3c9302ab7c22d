// Numbers distinct keys 0, 1, 2, ... in the order of their first appearance. Flat and open-addressed, because loading
// a model asks it millions of times.
#pragma once

#include "kvcore/utils/vector.h"

#include <array>
#include <bit>
#include <vector>

namespace kelvane {

// A key is any record of 32-bit words. Keys are equal when their bits are.
template <class Key>
class IdTable {
public:
    struct Entry {
        std::uint32_t id;
        bool isNew;
    };

    explicit IdTable(std::size_t expectedKeys = 0)
    {
        keys_.reserve(expectedKeys);
        rehash(std::bit_ceil(2 * expectedKeys + kMinSlots));
    }

    Entry insert(const Key& key)
    {
        std::uint32_t& slot = slotFor(key);
        if (slot != kFree)
            return {slot, false};

        const std::uint32_t id = slot = size();
        keys_.push_back(key);
        if (2 * keys_.size() > slots_.size())
            rehash(2 * slots_.size());
        return {id, true};
    }

    std::uint32_t size() const { return std::uint32_t(keys_.size()); }

    // By id.
    const std::vector<Key>& keys() const& { return keys_; }
    std::vector<Key> keys() && { return std::move(keys_); }

private:
    using Words = std::array<std::uint32_t, sizeof(Key) / 4>;

    static constexpr std::uint32_t kFree = UINT32_MAX;
    static constexpr std::size_t kMinSlots = 16;

    static std::size_t hash(const Words& words)
    {
        std::uint64_t mixed = 0;
        for (const std::uint32_t word : words)
            mixed = (std::rotl(mixed, 29) ^ word) * 0x9E3779B97F4A7C15;
        return std::size_t(mixed >> 32);
    }

    static bool holdsWords(const Key& key, const Words& words)
    {
        const auto own = std::bit_cast<Words>(key);
        std::uint32_t difference = 0;
        for (std::size_t i = 0; i < words.size(); ++i)
            difference |= own[i] ^ words[i];
        return difference == 0;
    }

    std::uint32_t& slotFor(const Key& key)
    {
        const auto words = std::bit_cast<Words>(key);
        for (std::size_t place = hash(words);; ++place) {
            std::uint32_t& slot = slots_[place & (slots_.size() - 1)];
            if (slot == kFree || holdsWords(keys_[slot], words))
                return slot;
        }
    }

    void rehash(std::size_t slotCount)
    {
        slots_.assign(slotCount, kFree);
        for (std::uint32_t id = 0; id < size(); ++id)
            slotFor(keys_[id]) = id;
    }

    std::vector<std::uint32_t> slots_;
    std::vector<Key> keys_;
};

// The key of a point that is to equal every point equal to it: -0 becomes 0. Vertices are welded by their bits alone,
// and a zero of either sign is then a position of its own.
template <class Point>
constexpr Point positionKey(Point point)
{
    return point + Point{};
}

} // namespace kelvane
