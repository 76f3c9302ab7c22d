// A stable sort in linear time, for the arrays that hold an item for every triangle.
#pragma once

#include <bit>
#include <cstdint>
#include <numeric>
#include <vector>

namespace kelvane {

// An integer that sorts as the number does.
constexpr std::uint32_t orderedBits(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return bits >> 31 ? ~bits : bits | 1u << 31;
}

// Sorts by the uint32 that `keyOf` gives for an item, ascending.
template <class Item, class KeyOf>
void radixSort(std::vector<Item>& items, KeyOf keyOf)
{
    constexpr int kDigitBits = 11;
    constexpr std::uint32_t kDigits = 1 << kDigitBits;

    std::vector<Item> sorted(items.size());
    for (int shift = 0; shift < 32; shift += kDigitBits) {
        const auto digitOf = [&](const Item& item) { return keyOf(item) >> shift & (kDigits - 1); };
        std::uint32_t places[kDigits] = {};
        for (const Item& item : items)
            ++places[digitOf(item)];
        std::exclusive_scan(places, places + kDigits, places, 0u);
        for (const Item& item : items)
            sorted[places[digitOf(item)]++] = item;
        items.swap(sorted);
    }
}

} // namespace kelvane
