/*
 * Picks the way a stem leaves the head by trying candidate directions at a fixed probe distance
 * and keeping the free one whose end has the most space around it. The cone that stands for a tip
 * in these tests is built here too, and the pillar code uses it at other sizes.
 */
#include "kvcore/supports/struct/stemsearch.h"

#include "kvcore/supports/struct/branches.h"

namespace kelvane {
namespace {

constexpr float kLeastHeadRoomMm = 0.25f;
constexpr float kRoomGrowth = 1.18920712f; // four steps double it

std::optional<Float3> roomiestStemEnd(const GrowthRules& rules, Float3 head, std::span<const Float3> directions)
{
    const BuilderLimits& limits = rules.limits;
    const Float3 reach = rules.toVoxels(rules.parameters.stemProbeDistance);
    std::optional<Float3> best;
    float bestScale = 1;

    for (const Float3 direction : directions) {
        const Float3 end = head + direction * reach;
        // If the best end so far has room at scale 2, a rival must have it at about 2.38, so on a
        // tie the earlier direction stays.
        const auto hasMoreRoom = [&] {
            return rules.hasRoomFor(
                SegmentDesc::ellipsoid(end, limits.tipRadius * (kRoomGrowth * bestScale) + limits.clearance));
        };
        // Most directions lose on room, which is the cheaper test.
        if (best && !hasMoreRoom())
            continue;
        if (!rules.testSegment(makeStemCone(rules, head, end, limits.bodyRadius, ConeTest::WithoutHead)))
            continue;
        best = end;
        while (hasMoreRoom())
            bestScale *= kRoomGrowth;
    }
    return best;
}

} // namespace

SegmentDesc makeStemCone(const GrowthRules& rules, Float3 head, Float3 base, Float3 baseRadius, ConeTest test)
{
    const SupportsParameters& p = rules.parameters;
    const Float3 radii = baseRadius + rules.limits.clearance;
    const Float3 ratios = baseRadius * (p.headLength / p.tipRadius) / radii;
    // The cone takes one ratio for three axes, and the smallest keeps the narrow end from being
    // too wide on any of them.
    const float ratio = std::min({ratios.x, ratios.y, ratios.z});
    if (test == ConeTest::WholeTip)
        return SegmentDesc::cone(base, head, radii, ratio);

    const float tipLength = rules.distanceMm(base, head);
    const float headRoom = std::max(kLeastHeadRoomMm, 2 * p.headLength);
    // A tip of 2 mm with a head room of 0.5 mm is cut at share 0.75, where an end ratio of 0.4
    // becomes 0.55. A tip no longer than the head room shrinks to its base.
    const float share = headRoom < tipLength ? (tipLength - headRoom) / tipLength : 0;
    return SegmentDesc::cone(base, pointBetween(base, head, share), radii, 1 - share + ratio * share);
}

std::optional<Float3> chooseStemDirection(const GrowthRules& rules, Float3 head)
{
    if (const auto end = roomiestStemEnd(rules, head, rules.directions->stem))
        return end;
    return roomiestStemEnd(rules, head, rules.directions->highResolutionStem);
}

} // namespace kelvane
