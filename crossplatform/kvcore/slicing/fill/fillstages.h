// What both flood fills do before and after the flood. They flood the outside from a corner of the volume's margin,
// six-connected, and then declare solid all that was not reached: closed cavities fill up, open hollows stay.
#pragma once

#include "kvcore/slicing/blockstorage/containersset.h"
#include "kvcore/slicing/fill/wallsstore.h"

namespace kelvane {

template <class Keys>
class FillStages {
protected:
    // The volume holds rasterised leaves and no states.
    explicit FillStages(BasicContainersSet<Keys>& volume) : volume_(volume) {}

    Status prepare()
    {
        KV_PROPAGATE(walls_.backupWalls(volume_.level1));
        if (!volume_.level3.allocatePages())
            return KV_FAIL(kOutOfMemory);
        volume_.markParentsMixed();
        return kOk;
    }

    Int3 seedVoxel() const { return volume_.box().end - Int3::all(1); }

    // The flood leaves mixed states alone, so every leaf is still in place here, also one that is all wall.
    Status invertFillStates()
    {
        for (Block3& cell : volume_.level3.cells())
            cell.full = cell.emptyPositions();
        for (std::uint32_t number = 0; number < volume_.level2.size(); ++number)
            volume_.level2[number].full = volume_.level2[number].emptyPositions();
        KV_PROPAGATE(walls_.flipAndExcludeWalls(volume_.level1));
        volume_.collapseFullBlocks();
        return kOk;
    }

    BasicContainersSet<Keys>& volume_;
    CWallStore walls_;
};

} // namespace kelvane
