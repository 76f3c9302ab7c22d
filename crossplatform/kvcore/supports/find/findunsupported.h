// Finds where the voxelised models would print on nothing. A pixel is held when it stands on the layer below, or when
// it is within the overhang reach of that layer and joined, inside its own, to a pixel that stands.
#pragma once

#include "kvcore/slicing/blockstorage/containersset.h"
#include "kvcore/supports/find/unsupportedarea.h"
#include "kvcore/utils/progress.h"

#include <vector>

namespace kelvane {

struct SupportsSettings;

struct FindUnsupported {
    // Replaces `areas` with those of the filled volume, lowest layer first; kFalse when there is none. After a failure
    // they are as they were.
    static Status find(const ContainersSet& containers, const SupportsSettings& settings,
                       std::vector<UnsupportedArea>& areas, ProgressRange progress = {});
};

} // namespace kelvane
