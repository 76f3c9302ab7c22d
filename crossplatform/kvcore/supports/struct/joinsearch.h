// Where a new support can lean on one that stands already: the nearest junction that is thick enough and lies steeply
// enough below, with nothing in between. Of two equally near, the one later in the graph is taken.
#pragma once

#include "kvcore/supports/struct/growthrules.h"
#include "kvcore/supports/struct/nodeindex.h"

namespace kelvane {

// For a tip from this head.
std::optional<FoundNode> findHeadJoin(const GrowthRules& rules, const NodeIndex& nodes, Float3 head);

// For a body that has come this far.
std::optional<FoundNode> findBodyJoin(const GrowthRules& rules, const NodeIndex& nodes, Float3 position);

} // namespace kelvane
