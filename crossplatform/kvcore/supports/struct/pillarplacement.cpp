/*
 * Holds up a point with a vertical support, either one thin rod or a column with a tip at both
 * ends. The two placements first measure the free space under the head by testing trial shapes
 * against the rules, closing in by bisection on the largest that fits. They then press the lower
 * end a little into the surface it reached, and build a branch from the measured sizes. The graph
 * is touched last, so a search that finds no room returns false with nothing to undo.
 */
#include "kvcore/supports/struct/placement.h"

#include "kvcore/supports/struct/branches.h"
#include "kvcore/supports/struct/stemsearch.h"
#include "kvcore/utils/numeric.h"

namespace kelvane {
namespace {

constexpr float kPillarTolerance = 0.8f; // voxels
constexpr float kColumnTolerance = 0.5f; // voxels
constexpr float kScaleTolerance = 0.0001f;
constexpr float kSmallestScale = 0.33f;
// A column has nodes closer together than a route has, as a share of the route's step.
constexpr float kColumnStepShare = 0.55f;

constexpr Float3 lowered(Float3 point, float by)
{
    return {point.x, point.y, point.z - by};
}

struct Bracket {
    float fits, tooLarge;

    float middle() const { return (fits + tooLarge) / 2; }
};

// Neither end is tested here: the lower one is taken to fit and the upper one not to. A bracket of
// 0 to 10 with tolerance 0.8 is halved four times to a width of 0.625, and its middle is then at
// most 0.3125 from either end.
Bracket bisect(Bracket bracket, float tolerance, FunctionRef<bool(float)> fits)
{
    while (bracket.tooLarge - bracket.fits > tolerance) {
        const float middle = bracket.middle();
        (fits(middle) ? bracket.fits : bracket.tooLarge) = middle;
    }
    return bracket;
}

// How far a rod can go down from `top` before it meets a model or the plate.
std::optional<float> searchPillarLength(const GrowthRules& rules, Float3 top)
{
    const auto fits = [&](float length) {
        return rules.testSegment(SegmentDesc::capsule(top, lowered(top, length), rules.limits.stubRadius));
    };
    const float height = top.z - rules.limits.plateZ;
    if (fits(height))
        return height;
    const Bracket length = bisect({0, height}, kPillarTolerance, fits);
    // A lower end still at zero means that no trial length passed, as zero itself was not tested.
    return length.fits > 0 ? std::optional(length.middle()) : std::nullopt;
}

// Both tips are scaled alike; the column between them may have no height.
struct DoublePillar {
    float scale;
    float columnHeight;

    float tipHeight(const GrowthRules& rules) const
    {
        return scale * rules.toVoxels(rules.parameters.stemProbeDistance).z;
    }
};

bool upperTipFits(const GrowthRules& rules, Float3 head, DoublePillar pillar)
{
    const Float3 base = lowered(head, pillar.tipHeight(rules));
    const Float3 radius = rules.limits.tipRadius * pillar.scale;
    return rules.testSegment(makeStemCone(rules, head, base, radius, ConeTest::WithoutHead));
}

bool columnAndLowerTipFit(const GrowthRules& rules, Float3 head, DoublePillar pillar)
{
    const BuilderLimits& limits = rules.limits;
    const Float3 top = lowered(head, pillar.tipHeight(rules));
    const Float3 bottom = lowered(top, pillar.columnHeight);
    const Float3 columnRadius = limits.bodyRadius * pillar.scale + limits.clearance;
    // A column without height is left out of the test, which is how fitDoublePillar tries two tips
    // set base to base.
    if (pillar.columnHeight > 0 && !rules.testSegment(SegmentDesc::capsule(bottom, top, columnRadius)))
        return false;
    // The lower head is tested whole, so the search stops where it would touch the surface; the
    // depth to press in is added afterwards.
    const Float3 lowerHead = lowered(bottom, pillar.tipHeight(rules));
    return rules.testSegment(
        makeStemCone(rules, lowerHead, bottom, limits.tipRadius * pillar.scale, ConeTest::WholeTip));
}

// The largest one that fits, lengthened so that its lower head presses into the surface below as the upper one does.
std::optional<DoublePillar> fitDoublePillar(const GrowthRules& rules, Float3 head)
{
    const float headDepth = rules.toVoxels(rules.parameters.headFraction * rules.parameters.headLength).z;
    const auto tipsFit = [&](float scale) {
        return upperTipFits(rules, head, {scale, 0}) && columnAndLowerTipFit(rules, head, {scale, 0});
    };

    if (tipsFit(1)) {
        const auto columnFits = [&](float height) { return columnAndLowerTipFit(rules, head, {1, height}); };
        const float height = bisect({0, head.z - rules.limits.plateZ}, kColumnTolerance, columnFits).middle();
        // The column takes up the head depth: 40 voxels that fit and a depth of 3 give 43, which
        // moves the lower head 3 voxels down. A negative sum becomes zero, meaning no column.
        return DoublePillar{1, std::max(height + headDepth, 0.0f)};
    }
    if (!tipsFit(kSmallestScale))
        return std::nullopt;

    // The range of 0.67 takes thirteen halvings to get within the tolerance. Both its ends were
    // tested above, as bisect needs.
    DoublePillar pillar{bisect({kSmallestScale, 1}, kScaleTolerance, tipsFit).middle(), 0};
    // Two tips of 20 voxels span 40; with a depth of 4 the factor is 1.1, the tips become 22 and
    // the pair spans 44. The upper head stays put, so the added 4 go down.
    pillar.scale *= 1 + headDepth / (2 * pillar.tipHeight(rules));
    return pillar.scale > 0 ? std::optional(pillar) : std::nullopt;
}

void addColumnAndLowerTip(const GrowthRules& rules, Branch& branch, Float3 top, DoublePillar pillar)
{
    const SupportsParameters& p = rules.parameters;
    const Float3 bottom = lowered(top, pillar.columnHeight);
    const float baseRadius = p.tipRadius * pillar.scale;
    if (pillar.columnHeight > 0) {
        const int steps = roundAway(pillar.columnHeight / (kColumnStepShare * rules.toVoxels(p.routeStep).z));
        BodyWriter(rules, branch, {top, baseRadius}, p.bodyRadius * pillar.scale).addBodySegments(bottom, steps);
    }

    // tipEdges starts at the head, which is lowest here, so the edges go in backwards to keep the
    // branch running downwards. The edge at the tip's base thus comes first, and it gets the node
    // because a node sits at its edge's upper end.
    auto lowerTip = tipEdges(rules, {lowered(bottom, pillar.tipHeight(rules)), bottom, pillar.scale});
    lowerTip.back().node = {bottom, baseRadius};
    branch.edges.insert(branch.edges.end(), lowerTip.rbegin(), lowerTip.rend());
}

} // namespace

bool placePillar(SupportsGraph& graph, const GrowthRules& rules, const sSupportPoint& point, Placement placement)
{
    const float fraction = rules.parameters.headFraction;
    const Float3 radius = rules.limits.stubRadius;
    const Float3 head = headEnd(rules, point, rules.parameters.stubLength);
    // The search starts below the head, clear of the model that the head presses into.
    const Float3 top = lowered(head, (std::max(1.0f, fraction) + 0.1f) * radius.z);

    // With a head fraction of 0.5 the top lies 1.1 radii under the head, so the round end of the
    // tested capsule stops 0.1 radius short of the head.
    const auto length = searchPillarLength(rules, top);
    if (!length || std::abs(*length) > rules.limits.maxStubDrop)
        return false;

    // The rod built is longer than the one tested: it starts at the head itself and goes past the
    // measured length by a share of its radius, to press into the surface.
    const Float3 bottom = lowered(top, *length + fraction * radius.z);
    const Branch branch =
        startBranch(rules, point, head, {{SegmentDesc::capsule(head, bottom, radius), EdgeRole::Pillar}});
    if (placement == Placement::Preview)
        graph.setPreview(SupportKind::Preview, branch.edges);
    else
        graph.newTree(SupportKind::Pillar, branch);
    return true;
}

bool placeDoublePillar(SupportsGraph& graph, const GrowthRules& rules, const sSupportPoint& point, Placement placement)
{
    const Float3 head = headEnd(rules, point, rules.parameters.headLength);
    const auto pillar = fitDoublePillar(rules, head);
    if (!pillar)
        return false;

    const Float3 top = lowered(head, pillar->tipHeight(rules));
    Branch branch = startBranch(rules, point, head, tipEdges(rules, {head, top, pillar->scale}));
    // The whole double pillar has been fitted by now, so a preview needs the same room as a real
    // one, though it shows the upper tip alone.
    if (placement == Placement::Preview) {
        graph.setPreview(SupportKind::Preview, branch.edges);
    } else {
        addColumnAndLowerTip(rules, branch, top, *pillar);
        graph.newTree(SupportKind::DoublePillar, branch);
    }
    return true;
}

} // namespace kelvane
