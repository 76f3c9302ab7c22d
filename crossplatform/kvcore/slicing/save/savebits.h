// Pictures of a volume for debugging: one PNG for each layer of voxels, named by its height above the volume's origin,
// white where it is solid. The folder must exist.
#pragma once

#include "kvcore/platform/filestreams.h"
#include "kvcore/slicing/blockstorage/containersset.h"

namespace kelvane {

// The leaves alone, cropped to where they are; tells the cropping on the standard output.
Status writeBits(const BitsContainer& leaves, int originZ, const Path& folder);

// The whole box. Nothing is solid in a volume that has not been filled yet.
Status writeBits(const ContainersSet& volume, const Path& folder);

} // namespace kelvane
