// Items grouped by a small number, such as triangles by vertex, in two flat arrays.
#pragma once

#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

namespace kelvane {

template <class Item>
class Buckets {
public:
    // `produce(add)` calls add(bucket, item) for every item. It runs twice, to count and to fill, and must do the same
    // both times. A bucket keeps its items in the order in which they came.
    template <class Produce>
    Buckets(std::size_t bucketCount, Produce produce) : starts_(bucketCount + 2)
    {
        // Filling moves each start to its bucket's end, so the counts begin one place further on.
        produce([&](std::uint32_t bucket, const Item&) { ++starts_[bucket + 2]; });
        std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
        items_.resize(starts_.back());
        produce([&](std::uint32_t bucket, const Item& item) { items_[starts_[bucket + 1]++] = item; });
    }

    std::span<Item> operator[](std::size_t bucket)
    {
        return {items_.data() + starts_[bucket], items_.data() + starts_[bucket + 1]};
    }

private:
    std::vector<std::uint32_t> starts_;
    std::vector<Item> items_;
};

} // namespace kelvane
