// Finds the junctions near a place without looking at all the others: a sparse grid of cells.
#pragma once

#include "kvcore/supports/struct/supporttree.h"
#include "kvcore/utils/box.h"
#include "kvcore/utils/functionref.h"

#include <compare>
#include <unordered_map>

namespace kelvane {

// An edge of the graph, and with it the node at its upper end. Valid until the next removal.
struct EdgeRef {
    std::uint32_t tree = 0;
    std::uint32_t edge = 0;

    friend constexpr auto operator<=>(const EdgeRef&, const EdgeRef&) = default;
};

struct FoundNode {
    sSupportsGraphNode node;
    EdgeRef edge;
};

class NodeIndex {
public:
    explicit NodeIndex(Float3 cellSize) : cellSize_(cellSize) {}

    void add(const FoundNode& entry);
    void clear();

    // Visits every node inside the box, and some around it. The box may be of any size.
    void forEachNear(const Box& box, FunctionRef<void(const FoundNode&)> visit) const;

private:
    Int3 cellOf(Float3 position) const;

    Float3 cellSize_;
    Box occupied_;
    std::unordered_map<std::uint64_t, std::vector<FoundNode>> cells_;
};

} // namespace kelvane
