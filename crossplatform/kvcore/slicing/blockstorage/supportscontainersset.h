// The voxels of a job's supports, apart from its models. Both volumes cover the same box as that of the models.
#pragma once

#include "kvcore/slicing/blockstorage/containersset.h"

namespace kelvane {

struct SupportsContainersSet {
    ContainersSet tips; // the segments that are stored as frames of their own
    ContainersSet all;  // trees, rings and lattice, the tips included

    Status initSize(const ContainersSet& models)
    {
        KV_CHECK(tips.initSize(models));
        KV_CHECK(all.initSize(models));
        return kOk;
    }
};

} // namespace kelvane
