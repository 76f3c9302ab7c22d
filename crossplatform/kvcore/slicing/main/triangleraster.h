// Which voxels one triangle sets. Voxel (i, j, k) has its centre at the point (i, j, k).
//
// The face becomes a plate one voxel thick along its steepest axis: on every row of voxels along x, the stretch inside
// that plate with both ends rounded. Edges and corners add the voxels whose centre lies within half a voxel of them, so
// that neighbouring triangles overlap and a closed mesh lets no flood through.
#pragma once

#include "kvcore/slicing/blockstorage/blockcache.h"

#include <array>

namespace kelvane {

using VoxelTriangle = std::array<Double3, 3>;
using LeafCache = BlockCache<BitsContainer>;

constexpr Double3 lowCorner(const VoxelTriangle& t)
{
    return min(min(t[0], t[1]), t[2]);
}

constexpr Double3 highCorner(const VoxelTriangle& t)
{
    return max(max(t[0], t[1]), t[2]);
}

// Sets no voxel outside `clip`. The corners must pass checkVoxelRange.
void rasterizeTriangle(const VoxelTriangle& triangle, const VoxelBox& clip, LeafCache& leaves);

} // namespace kelvane
