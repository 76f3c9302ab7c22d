#include "kvcore/supports/struct/routesearch.h"

#include <climits>

namespace kelvane {
namespace {

// A depth-first search over the places that drops and side steps lead to. It does not matter in which order the steps
// came, so a place is two counts, and one that has been a dead end is never entered again.
class RouteSearch {
public:
    RouteSearch(const GrowthRules& rules, Float3 start, Float3 drop) : rules_(rules), start_(start), drop_(drop) {}

    // Without a side step, only straight down.
    std::optional<Route> search(std::optional<Float3> sideStep);

private:
    struct Place {
        int drops = 0, sideSteps = 0;
        int movesTried = 0;
    };

    Float3 positionOf(Place place) const
    {
        return start_ + drop_ * float(place.drops) + sideStep_ * float(place.sideSteps);
    }
    bool isFree(Float3 from, Float3 to) const
    {
        return rules_.testSegment(SegmentDesc::capsule(from, to, rules_.limits.bodyRadius + rules_.limits.clearance));
    }
    bool enter(Place from, Place to);
    std::optional<Route> land(Float3 from, Float3 to) const;

    const GrowthRules& rules_;
    const Float3 start_, drop_;
    Float3 sideStep_;
    std::vector<Place> path_;
    // By the count of side steps. Backtracking enters each of these columns ever higher up, so all that is known of a
    // column is the fewest drops with which it has failed.
    std::vector<int> firstDeadEnd_;
    // The start's own column is the same whatever the side step is.
    int freeDropsFromStart_ = 0;
};

std::optional<Route> RouteSearch::search(std::optional<Float3> sideStep)
{
    sideStep_ = sideStep.value_or(Float3{});
    path_.assign(1, Place{});
    firstDeadEnd_.assign(1, INT_MAX);

    while (!path_.empty()) {
        const Place from = path_.back();
        if (path_.back().movesTried++ == (sideStep ? 2 : 1)) {
            firstDeadEnd_[from.sideSteps] = from.drops;
            path_.pop_back();
            continue;
        }
        const bool isDrop = from.movesTried == 0;
        const Place to{from.drops + isDrop, from.sideSteps + !isDrop};
        if (positionOf(to).z < rules_.limits.footLevel) {
            if (auto route = land(positionOf(from), positionOf(to)))
                return route;
        } else if (enter(from, to)) {
            path_.push_back(to);
        }
    }
    return std::nullopt;
}

bool RouteSearch::enter(Place from, Place to)
{
    if (to.sideSteps == int(firstDeadEnd_.size()))
        firstDeadEnd_.push_back(INT_MAX);
    if (to.drops >= firstDeadEnd_[to.sideSteps])
        return false;

    const bool underStart = to.sideSteps == 0;
    if (underStart && to.drops <= freeDropsFromStart_)
        return true;
    if (!isFree(positionOf(from), positionOf(to)))
        return false;
    freeDropsFromStart_ += underStart;
    return true;
}

// The last step is cut at the foot level, and the foot stands where its line meets the plate.
std::optional<Route> RouteSearch::land(Float3 from, Float3 to) const
{
    if (to.z >= from.z)
        return std::nullopt;
    const auto pointAtHeight = [&](float z) {
        const Float3 point = from + (to - from) * ((z - from.z) / (to.z - from.z));
        return Float3{point.x, point.y, z};
    };
    const BuilderLimits& limits = rules_.limits;
    const Float3 end = pointAtHeight(limits.footLevel);
    Route route{.footCentre = pointAtHeight(limits.plateZ)};
    if (!isFree(from, end) ||
        !rules_.testSegment(SegmentDesc::halfEllipsoid(route.footCentre, limits.footRadii + limits.clearance)))
        return std::nullopt;

    for (std::size_t step = 1; step < path_.size(); ++step)
        route.stepEnds.push_back(positionOf(path_[step]));
    route.stepEnds.push_back(end);
    return route;
}

} // namespace

std::optional<Route> routeDown(const GrowthRules& rules, Float3 start)
{
    const std::vector<Float3>& directions = rules.directions->body;
    if (directions.empty())
        return std::nullopt;

    const Float3 stride = rules.toVoxels(rules.parameters.routeStep);
    RouteSearch search(rules, start, directions[0] * stride);
    std::optional<Route> route = search.search(std::nullopt);
    for (std::size_t side = 1; !route && side < directions.size(); ++side)
        route = search.search(directions[side] * stride);
    return route;
}

} // namespace kelvane
