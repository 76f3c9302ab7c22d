/*
 * Turns support points into trees or pillars by trying the placements in order of preference, and
 * owns the rules, warps and graph that this needs. The rules are derived from the settings at the
 * start; adoptParameters may later renew the parameters and limits, but not the voxel scale or the
 * directions. The conversions between millimetres and voxels and the list of layers that hold tips
 * draw on the same state.
 */
#include "kvcore/supports/struct/supportsbuilder.h"

#include "kvcore/supports/shapes/supportshape.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/numeric.h"

namespace kelvane {
namespace {

// In voxels. Further out, single precision is too coarse for a search to close in on anything.
constexpr float kFarthestHeight = 1 << 20;

GrowthRules makeRules(const SupportsSettings& settings, const ContainersSet& models)
{
    const BuilderLimits limits = computeBuilderLimits(settings.parameters, settings.plateZ);
    return {models, settings.parameters, limits, precalculateDownDirections(limits.stemLimit, limits.bodyLimit)};
}

bool isUsable(const sSupportPoint& point)
{
    // isnormal turns down a squared length that is zero, subnormal, infinite or NaN, so a
    // direction without a usable length ends here.
    return isFinite(point.position) && std::abs(point.position.z) < kFarthestHeight &&
           std::isnormal(lengthSquared(point.direction));
}

// Merges runs that overlap or touch.
std::vector<TipLayerRange> mergeRanges(std::vector<TipLayerRange> ranges)
{
    std::ranges::sort(ranges, {}, &TipLayerRange::firstLayer);
    std::vector<TipLayerRange> merged;
    for (const TipLayerRange& range : ranges) {
        // A run of 3 layers from 0 ends before layer 3, so one that starts at 3 touches it and is
        // merged, while one that starts at 4 opens a new run. The sort makes the last merged run
        // the only one to compare with.
        if (merged.empty() || range.firstLayer > merged.back().firstLayer + merged.back().layerCount)
            merged.push_back({range.firstLayer, 0});
        TipLayerRange& last = merged.back();
        // The larger count wins because a run may lie wholly inside the last one: 10 layers from 0
        // and 3 from 2 stay 10.
        last.layerCount = std::max(last.layerCount, range.firstLayer + range.layerCount - last.firstLayer);
    }
    return merged;
}

} // namespace

SupportsBuilder::SupportsBuilder(const SupportsSettings& settings, const ContainersSet& models)
    : rules_(makeRules(settings, models)),
      warp_(loadCalibrationGrid(settings.parameters.calibrationGrid), voxelsPerMm(settings.parameters).xy()),
      warpF_(loadCalibrationGrid(settings.parameters.calibrationGrid), voxelsPerMm(settings.parameters).xy()),
      graph_(rules_.limits.voxelsPerMm)
{
}

Status SupportsBuilder::adoptParameters(const SupportsParameters& parameters)
{
    KV_PROPAGATE(checkSupportsParameters(parameters));
    // The graph holds positions in voxels and the warps were made for this scale, so another scale
    // would put the existing supports out of place.
    if (voxelsPerMm(parameters) != voxelsPerMm(rules_.parameters))
        return kInvalidArg;
    rules_.limits = computeBuilderLimits(parameters, roundAway(rules_.limits.plateZ));
    rules_.parameters = parameters;
    return kOk;
}

bool SupportsBuilder::buildSupport(const sSupportPoint& point, Placement placement)
{
    if (!isUsable(point))
        return false;
    if (placeTree(graph_, rules_, point, placement))
        return true;
    // The operators stop at the first success, so one point gets at most one support.
    return point.anchor.kind == PointKind::Manual &&
           (placePillar(graph_, rules_, point, placement) || placeDoublePillar(graph_, rules_, point, placement));
}

void SupportsBuilder::removeSupportHeadsLowerThan(std::uint8_t modelId, float height)
{
    // At 20 voxels per millimetre and with the plate at 100, a height of 2 mm gives level 140; a
    // head exactly there goes too.
    const float level = rules_.toVoxels(height).z + rules_.limits.plateZ;
    graph_.removeTipsIf(
        [&](const sSupportTip& tip) { return tip.anchor.modelId == modelId && tip.headEnd.z <= level; });
}

Float3 SupportsBuilder::supportVoxelFromMm(Float3 position) const
{
    // Scaling comes before the warp, which works on voxel coordinates, and the half voxel is added
    // after it.
    const Double3 scaled = position.as<double>() * voxelsPerMm(rules_.parameters);
    const Double2 warped = warpPoint(warp_, scaled.xy());
    return Double3{warped.x + 0.5, warped.y, scaled.z}.as<float>();
}

Float3 SupportsBuilder::tipPositionMm(Float3 voxel) const
{
    const Float2 unwarped = unwarpPoint(warpF_, voxel.xy());
    return (Double3{unwarped.x, unwarped.y, voxel.z} / voxelsPerMm(rules_.parameters)).as<float>();
}

Float3 SupportsBuilder::supportDirection(Float3 sceneDirection) const
{
    return Float3{-sceneDirection.x, -sceneDirection.y, sceneDirection.z} * rules_.limits.voxelsPerMm;
}

std::span<const TipLayerRange> SupportsBuilder::computeTipLayerRanges()
{
    const std::int32_t plate = roundAway(rules_.limits.plateZ);
    std::vector<TipLayerRange> ranges;
    for (const sSupportTree& tree : graph_.trees()) {
        for (const sSupportsGraphEdge& edge : tree.edges) {
            if (!isTipRole(edge.role))
                continue;
            const Box bounds = initSupportShape(edge.segment).bounds;
            const std::int32_t first = roundAway(bounds.min.z);
            // Bounds from 10.2 to 14.6 round to layers 10 and 15, both counted, so the run has 6
            // layers. With the plate at 4 it starts at layer 6.
            ranges.push_back({first - plate, roundAway(bounds.max.z) + 1 - first});
        }
    }
    tipLayerRanges_ = mergeRanges(std::move(ranges));
    return tipLayerRanges_;
}

} // namespace kelvane
