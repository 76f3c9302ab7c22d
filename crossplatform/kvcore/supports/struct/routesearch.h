// The way of a support's body from the end of its stem, round the models, to a place for its foot.
#pragma once

#include "kvcore/supports/struct/growthrules.h"

#include <optional>

namespace kelvane {

struct Route {
    std::vector<Float3> stepEnds; // from the top; the last one lies at the foot level
    Float3 footCentre;
};

// A route mixes steps in the steepest body direction with steps in one other. The others are tried in order, and within
// each the route that takes its steepest steps earliest comes first.
std::optional<Route> routeDown(const GrowthRules& rules, Float3 start);

} // namespace kelvane
