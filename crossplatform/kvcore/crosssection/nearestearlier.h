// Finds, for a point of a list, the nearest of the points before it, as comparing it with each of them in turn would:
// by the squared distance that floats give, the first on a tie, and with the same answers for infinite and undefined
// coordinates. A tree of boxes over the finite points answers in about log n steps instead of n, ties included: a box
// is passed over when it can hold nothing nearer, nor anything as near and earlier.
#pragma once

#include "kvcore/utils/vector.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kelvane {

class NearestEarlierPoint {
public:
    // Keeps a view of the points: they must outlive the search and stay unchanged.
    explicit NearestEarlierPoint(std::span<const Float2> points);

    // The position of the point before `position` that is nearest to it. Requires 0 < position < the list's size.
    std::uint32_t before(std::uint32_t position) const;

private:
    struct Node {
        Float2 min, max;
        std::uint32_t earliest;    // the least position under the node
        std::uint32_t begin, end;  // its points in order_
        std::uint32_t children[2]; // none in a leaf
    };

    struct Nearest;

    std::uint32_t build(std::uint32_t begin, std::uint32_t end);
    void search(const Node& node, std::uint32_t limit, Nearest& nearest) const;
    static bool mayHoldNearer(const Node& node, const Nearest& nearest);

    std::span<const Float2> points_;
    std::vector<std::uint32_t> order_; // the positions of the finite points, grouped by node
    std::vector<Node> nodes_;
    std::uint32_t firstInfinite_; // of the points with an infinite coordinate and none undefined
};

} // namespace kelvane
