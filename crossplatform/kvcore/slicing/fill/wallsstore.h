// A compressed copy of the rasterised surface. The flood sets the bits of the voxels that it reaches, after which a
// leaf no longer tells its walls from the outside; this copy does.
#pragma once

#include "kvcore/slicing/blockstorage/sparsecontainer.h"

namespace kelvane {

class CWallStore {
public:
    template <class Keys>
    Status backupWalls(const SparseContainer<Block1, Keys>& leaves);

    // Makes solid, in every leaf, the walls and what the flood did not reach, and empties the store.
    // Requires that no leaf was added or removed since the backup.
    template <class Keys>
    Status flipAndExcludeWalls(SparseContainer<Block1, Keys>& leaves);

    // Counts bytes.
    MemoryStats getMemoryStats() const;

private:
    // The leaves from number `first` on, as one LZ4 block.
    struct Batch {
        std::uint32_t first = 0;
        std::vector<char> bytes;
    };

    std::vector<Batch> batches_;
};

} // namespace kelvane
