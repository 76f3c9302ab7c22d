// The zero level of a field, traced by marching squares into closed loops.
#pragma once

#include "kvcore/supports/rings/heightmap.h"

#include <unordered_map>

namespace kelvane {

using Contour = std::vector<Float2>; // in pixels of the field

struct ContourGraph {
    // Where the level crosses the edges of the pixel grid. Horizontal edges from (x, y) to (x + 1, y) have the key
    // {x + 1, y + 1}, vertical ones from (x, y) to (x, y + 1) the key {~(x + 1), ~(y + 1)}.
    struct EdgeKeyHash {
        std::size_t operator()(Int2 key) const { return (std::uint32_t(key.x) + 527) * 31 + std::uint32_t(key.y); }
    };

    std::vector<Float2> vertices;
    std::unordered_map<Int2, std::uint32_t, EdgeKeyHash> vertexOfEdge;
    std::vector<std::array<std::uint32_t, 2>> segments; // the smaller vertex first
    std::vector<std::vector<std::uint32_t>> chains;
};

// The field counts as far outside beyond its border, so that every loop closes, also one that reaches the border.
void marchContours(const FieldMap& field, ContourGraph& graph);

// Loops of more than three vertices; shorter ones are dropped.
void chainContours(ContourGraph& graph);

// All run the same way round: counter-clockwise in pixels, holes too.
std::vector<Contour> extractContours(const ContourGraph& graph);

} // namespace kelvane
