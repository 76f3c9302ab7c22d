// Grows supports into a graph, one point at a time. One thread at a time.
#pragma once

#include "kvcore/config/warp.h"
#include "kvcore/supports/struct/placement.h"

namespace kelvane {

class SupportsBuilder {
public:
    // The models must outlive the builder. It keeps the direction sets of these settings' angles for good.
    SupportsBuilder(const SupportsSettings& settings, const ContainersSet& models);

    SupportsGraph& graph() { return graph_; }
    const SupportsGraph& graph() const { return graph_; }

    // What the next support is built with. The job's own stay in its SupportsSettings.
    const SupportsParameters& parameters() const { return rules_.parameters; }
    const BuilderLimits& limits() const { return rules_.limits; }
    // kInvalidArg, without a log line, for another voxel scale or values that checkSupportsParameters refuses.
    Status adoptParameters(const SupportsParameters& parameters);

    // Grows a tree from the point, or joins it to one. A manual point for which no tree fits gets a pillar, or else a
    // double-tipped pillar. False leaves the graph as it was.
    bool buildSupport(const sSupportPoint& point, Placement placement = Placement::Real);

    // The height is millimetres above the plate.
    void removeSupportHeadsLowerThan(std::uint8_t modelId, float height);

    // Between voxels and the millimetres of the voxels' own frame, which is the frame of a ModelSliceInput's transform:
    // the scene turned half a turn. The way in adds half a voxel in x.
    Float3 supportVoxelFromMm(Float3 position) const;
    Float3 tipPositionMm(Float3 voxel) const;
    // A direction of the scene, which is not turned, in voxels.
    Float3 supportDirection(Float3 sceneDirection) const;

    // The sorted, merged runs of layers that hold tips; valid until the next call.
    std::span<const TipLayerRange> computeTipLayerRanges();

private:
    GrowthRules rules_;
    QuadraticWarp warp_;
    QuadraticWarpF warpF_;
    SupportsGraph graph_;
    std::vector<TipLayerRange> tipLayerRanges_;
};

} // namespace kelvane
