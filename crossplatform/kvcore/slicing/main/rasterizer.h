// Sets the voxels of a volume that lie on triangles, on all threads. See triangleraster.h for which voxels those are.
#pragma once

#include "kvcore/config/warp.h"
#include "kvcore/slicing/blockstorage/containersset.h"
#include "kvcore/slicing/main/trianglestream.h"
#include "kvcore/utils/cancel.h"
#include "kvcore/utils/progress.h"

namespace kelvane {

// The triangles are in millimetres; what lies outside the volume, which must have its size, is clipped. Only the leaves
// are written. A corner that has no voxel coordinates fails as in checkVoxelRange; after that or kCancelled the volume
// holds some of the voxels. kOutOfMemory has no line of its own: the task that runs out of memory reports it.
Status rasterizeTriangles(const TransformedTriangleStream& triangles, ContainersSet& volume, Double3 voxelsPerMm,
                          const QuadraticWarp& warp, ProgressRange progress, const CancelFlag& cancel);

} // namespace kelvane
