#include "kvcore/supports/struct/branches.h"

#include "kvcore/utils/numeric.h"

namespace kelvane {
namespace {

constexpr float kPlainConeRatio = 0.99f;

float headRatio(const GrowthRules& rules, const TipOutline& tip)
{
    return rules.parameters.headLength / rules.parameters.tipRadius / tip.scale;
}

// Draws the wide end of a cone in to where lines from the rim of its narrow end touch the ball at the wide end, so that
// it runs into that ball without a step. A cone that does not narrow, or ends inside the ball, stays as it is.
SegmentDesc fitConeTangent(SegmentDesc cone)
{
    const Double3 axis = ((cone.b - cone.a) / cone.radii).as<double>();
    const double distance = length(axis);
    const double ratio = cone.ratio;
    const double discriminant = square(ratio) * (square(distance) - 1 + square(ratio));
    if (ratio >= 1 || discriminant <= 0)
        return cone;

    const double shift = (std::sqrt(discriminant) - distance) / (square(distance) + square(ratio));
    const double shrink = (shift * distance + 1) / ratio;
    cone.a += (axis * (-shift / distance)).as<float>() * cone.radii;
    cone.radii *= float(shrink);
    cone.ratio = float(ratio / shrink);
    return cone;
}

} // namespace

Float3 headEnd(const GrowthRules& rules, const sSupportPoint& point, float headRadius)
{
    const float distance = (1 - rules.parameters.headFraction) * headRadius;
    return point.position + point.direction * (distance / length(point.direction * rules.limits.mmPerVoxel));
}

SegmentDesc plainTipCone(const GrowthRules& rules, const TipOutline& tip)
{
    return SegmentDesc::cone(tip.base, tip.head, rules.limits.tipRadius * tip.scale, headRatio(rules, tip));
}

// The ball and the neck are meshed as finely as the base, hence their detail factors.
std::vector<sSupportsGraphEdge> tipEdges(const GrowthRules& rules, const TipOutline& tip)
{
    const SupportsParameters& p = rules.parameters;
    if (p.coneRatio > kPlainConeRatio)
        return {{plainTipCone(rules, tip), EdgeRole::Tip}};

    const Float3 radius = rules.limits.tipRadius * tip.scale;
    const float head = headRatio(rules, tip);
    const float tipLength = rules.distanceMm(tip.head, tip.base);
    // A neck longer than the tip would stand out of its base, where nobody has looked for room.
    const float neckShare = p.coneLength < tipLength ? std::max(p.coneLength / tipLength, 0.0f) : 1.0f;
    const Float3 waistCentre = pointBetween(tip.head, tip.base, neckShare);
    const float waist = (1 - neckShare) * head + neckShare;

    const auto neck = SegmentDesc::cone(waistCentre, tip.head, radius * waist, head * p.coneRatio / waist, 1 / waist);
    return {{SegmentDesc::ellipsoid(tip.head, radius * head, 1 / head), EdgeRole::Tip},
            {fitConeTangent(neck), EdgeRole::Tip},
            {SegmentDesc::cone(tip.base, waistCentre, radius, waist), EdgeRole::Tip}};
}

Branch startBranch(const GrowthRules& rules, const sSupportPoint& point, Float3 head,
                   std::vector<sSupportsGraphEdge> edges)
{
    return {std::move(edges), {.headEnd = head, .anchor = point.anchor, .settings = tipSettingsOf(rules.parameters)}};
}

BodyWriter::BodyWriter(const GrowthRules& rules, Branch& branch, sSupportsGraphNode start, float radius)
    : rules_(rules), branch_(branch), end_(start), radius_(radius)
{
}

void BodyWriter::addBodySegment(Float3 to)
{
    end_.radius = std::max(end_.radius, radius_);
    branch_.edges.push_back({SegmentDesc::capsule(end_.position, to, rules_.toVoxels(radius_)), EdgeRole::Body, end_});
    end_ = {to, radius_};
}

void BodyWriter::addBodySegments(Float3 to, int steps)
{
    const Float3 from = end_.position;
    for (int step = 1; step < steps; ++step)
        addBodySegment(pointBetween(from, to, float(step) / float(steps)));
    addBodySegment(to);
}

void BodyWriter::addFoot(Float3 centre)
{
    branch_.edges.push_back({SegmentDesc::halfEllipsoid(centre, rules_.limits.footRadii), EdgeRole::Foot, end_});
}

} // namespace kelvane
