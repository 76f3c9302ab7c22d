// The three ways to carry a point. Each either adds one support to the graph, or returns false and changes nothing.
#pragma once

#include "kvcore/supports/struct/growthrules.h"
#include "kvcore/supports/struct/supportsgraph.h"

namespace kelvane {

// A preview leaves only the tip, as the graph's preview.
enum class Placement : std::uint8_t { Real, Preview };

// A tip on a support nearby; or a stem and a body that merges into a neighbour or ends in a foot on the plate.
bool placeTree(SupportsGraph& graph, const GrowthRules& rules, const sSupportPoint& point, Placement placement);

// One short vertical rod down to whatever lies below.
bool placePillar(SupportsGraph& graph, const GrowthRules& rules, const sSupportPoint& point, Placement placement);

// A vertical column with a tip at either end, made smaller where the gap is narrow.
bool placeDoublePillar(SupportsGraph& graph, const GrowthRules& rules, const sSupportPoint& point, Placement placement);

} // namespace kelvane
