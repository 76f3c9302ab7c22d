// The collision test by which supports find their way around the models.
#pragma once

#include "kvcore/slicing/blockstorage/containersset.h"
#include "kvcore/supports/shapes/supportshape.h"

namespace kelvane {

// True when no solid voxel of the set lies inside the shape. The set must have been filled. Allocates nothing, and may
// run on several threads at once while nobody writes the set.
bool rasterizeSegment(const ContainersSet& set, const SupportShape& shape);

inline bool rasterizeSegment(const ContainersSet& set, const SegmentDesc& desc)
{
    return rasterizeSegment(set, initSupportShape(desc));
}

} // namespace kelvane
