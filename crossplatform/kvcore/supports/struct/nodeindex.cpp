/*
 * Stores copies of nodes in a hash map keyed by grid cell, and tracks the box around them so that
 * a search can be cut down to where nodes are.
 */
#include "kvcore/supports/struct/nodeindex.h"

#include "kvcore/utils/numeric.h"

namespace kelvane {
namespace {

// Cells a million apart share a key, which costs a look and nothing else.
std::uint64_t keyOf(Int3 cell)
{
    const auto field = [](std::int32_t value) { return std::uint64_t(value) & 0x1FFFFF; };
    return field(cell.x) | field(cell.y) << 21 | field(cell.z) << 42;
}

} // namespace

void NodeIndex::add(const FoundNode& entry)
{
    cells_[keyOf(cellOf(entry.node.position))].push_back(entry);
    occupied_.add(entry.node.position);
}

void NodeIndex::clear()
{
    cells_.clear();
    occupied_ = {};
}

void NodeIndex::forEachNear(const Box& box, FunctionRef<void(const FoundNode&)> visit) const
{
    // Without this cut, a huge box would make the loops below walk countless empty cells.
    const Box searched{max(box.min, occupied_.min), min(box.max, occupied_.max)};
    if (searched.empty())
        return;

    // Whole cells are visited, so callers must check the positions themselves.
    const Int3 first = cellOf(searched.min);
    const Int3 last = cellOf(searched.max);
    for (std::int32_t z = first.z; z <= last.z; ++z)
        for (std::int32_t y = first.y; y <= last.y; ++y)
            for (std::int32_t x = first.x; x <= last.x; ++x)
                if (const auto cell = cells_.find(keyOf({x, y, z})); cell != cells_.end())
                    std::ranges::for_each(cell->second, visit);
}

Int3 NodeIndex::cellOf(Float3 position) const
{
    const Float3 cell = position / cellSize_;
    // Rounding down rather than towards zero keeps the cells equal in size: with cells of 10, -3
    // falls in cell -1 and 3 in cell 0.
    return {floorToInt(cell.x), floorToInt(cell.y), floorToInt(cell.z)};
}

} // namespace kelvane
