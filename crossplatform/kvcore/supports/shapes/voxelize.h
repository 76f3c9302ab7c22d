// Turns the segments of tree supports into voxels.
#pragma once

#include "kvcore/slicing/blockstorage/containersset.h"
#include "kvcore/supports/shapes/segmentdesc.h"
#include "kvcore/utils/progress.h"

#include <span>

namespace kelvane {

// Adds the segments, scaled from their own grid to the target's and clipped to its box, on all threads. The target
// must be a finished volume, and is one again afterwards.
void voxelizeSegments(ContainersSet& target, std::span<const SegmentDesc> segments, Float3 scale,
                      ProgressRange progress = {});

} // namespace kelvane
