// Measures of a closed polygon in the plane, whose last point is joined to its first. All points must be finite.
#pragma once

#include "kvcore/utils/vector.h"

#include <span>
#include <vector>

namespace kelvane {

using Polygon2 = std::vector<Float2>;

// Positive for a counter-clockwise polygon.
double signedArea(std::span<const Float2> polygon);

// Whether more than `limit` pairs of edges cross. Edges that only touch do not count.
bool crossesItself(std::span<const Float2> polygon, std::size_t limit);

} // namespace kelvane
