/*
 * Looks for a standing node that a new tip or body can connect to. Both searches put what they
 * accept into a JoinWindow and the shape of the connection into a callback. findBestNode collects
 * the nodes that fit the window, sorts them by distance and returns the first whose connection
 * passes testSegment.
 */
#include "kvcore/supports/struct/joinsearch.h"

#include "kvcore/supports/struct/stemsearch.h"
#include "kvcore/utils/numeric.h"

namespace kelvane {
namespace {

// How much thinner than the newcomer a junction may be.
constexpr float kRadiusToleranceMm = 0.05f;

// Millimetres.
struct JoinWindow {
    float minDistance, maxDistance;
    float radius;
    float steepnessLimit;
};

struct Candidate {
    FoundNode found;
    float distanceSquared;
};

Box searchBox(const GrowthRules& rules, Float3 from, const JoinWindow& window)
{
    // The extra voxel absorbs rounding at the edge, as the distance itself is checked later. The
    // absolute value keeps the box from turning inside out.
    const Float3 reach = rules.toVoxels(std::abs(window.maxDistance)) + Float3::all(1);
    Box box{from - reach, from + reach};
    // A negative limit admits only nodes below the start, so the upper half of the box can go.
    if (window.steepnessLimit < 0)
        box.max.z = from.z;
    return box;
}

// The collision test is the expensive one, so it comes last and only until one passes.
std::optional<FoundNode> findBestNode(const GrowthRules& rules, const NodeIndex& nodes, Float3 from,
                                      const JoinWindow& window, FunctionRef<SegmentDesc(Float3 to)> link)
{
    std::vector<Candidate> candidates;
    nodes.forEachNear(searchBox(rules, from, window), [&](const FoundNode& found) {
        // Distances are compared in millimetres, because voxels are not cubes. An offset of (3, 0,
        // -4) has a squared distance of 25 and a direction with z = -0.8, which passes a limit of
        // -0.7 but not one of -0.9.
        const Float3 offset = (found.node.position - from) * rules.limits.mmPerVoxel;
        const float distanceSquared = lengthSquared(offset);
        if (distanceSquared >= square(window.minDistance) && distanceSquared <= square(window.maxDistance) &&
            found.node.radius + kRadiusToleranceMm >= window.radius && normalize(offset).z <= window.steepnessLimit)
            candidates.push_back({found, distanceSquared});
    });
    // Ties are settled by the edge, so the result does not depend on the order in which the index
    // visits nodes.
    std::ranges::sort(candidates, [](const Candidate& a, const Candidate& b) {
        return a.distanceSquared != b.distanceSquared ? a.distanceSquared < b.distanceSquared
                                                      : a.found.edge > b.found.edge;
    });

    for (const Candidate& candidate : candidates)
        if (rules.testSegment(link(candidate.found.node.position)))
            return candidate.found;
    return std::nullopt;
}

} // namespace

std::optional<FoundNode> findHeadJoin(const GrowthRules& rules, const NodeIndex& nodes, Float3 head)
{
    const SupportsParameters& p = rules.parameters;
    if (head.z < rules.limits.joinLevel || p.maxJoinDistance <= p.minJoinDistance)
        return std::nullopt;

    const JoinWindow window{p.minJoinDistance, p.maxJoinDistance, p.tipRadius, rules.limits.stemLimit};
    return findBestNode(rules, nodes, head, window, [&](Float3 to) {
        return makeStemCone(rules, head, to, rules.limits.tipRadius, ConeTest::WithoutHead);
    });
}

std::optional<FoundNode> findBodyJoin(const GrowthRules& rules, const NodeIndex& nodes, Float3 position)
{
    const BuilderLimits& limits = rules.limits;
    if (position.z < limits.joinLevel)
        return std::nullopt;

    const JoinWindow window{0, rules.parameters.maxLinkLength, rules.parameters.bodyRadius, limits.bodyLimit};
    return findBestNode(rules, nodes, position, window, [&](Float3 to) {
        // Testing with the clearance added to the radius keeps that gap between the body and the
        // models.
        return SegmentDesc::capsule(position, to, limits.bodyRadius + limits.clearance);
    });
}

} // namespace kelvane
