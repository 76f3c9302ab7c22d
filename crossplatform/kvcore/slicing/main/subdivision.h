// Cuts triangles into the short pieces that are warped and rasterised: only corners are warped, so edges must be short
// to follow the warp's curve. What cannot reach the volume is dropped as early as possible.
#pragma once

#include "kvcore/config/warp.h"
#include "kvcore/slicing/main/triangleraster.h"

#include <optional>

namespace kelvane {

class TriangleSubdivider {
public:
    TriangleSubdivider(const VoxelBox& volume, const QuadraticWarp& warp);

    void push(const VoxelTriangle& triangle);

    // The next piece whose edges span at most 24 voxels in x and y.
    std::optional<VoxelTriangle> rasterSubdivideTriangle();

private:
    bool isInReach(const VoxelTriangle& triangle) const;
    void pushClipped(const VoxelTriangle& triangle);
    bool splitLongestEdge(VoxelTriangle& triangle);

    // Where a point must lie, before the warp, to set a voxel of the volume.
    Double3 reachLow_;
    Double3 reachHigh_;
    std::vector<VoxelTriangle> pending_;
};

} // namespace kelvane
