// A compressed copy of the rasterised surface. The flood sets the bits of the voxels that it reaches, after which a
// leaf no longer tells its walls from the outside; this copy does.
//
// The copy is one stream of batches in the order of their leaves, each a 32-bit length and an LZ4 block of leaf
// records, in chunks of 1 MiB, so that a large surface needs no single large allocation. Knowing where each batch's
// leaves begin, threads can put them back side by side.
#pragma once

#include "kvcore/slicing/blockstorage/sparsecontainer.h"

namespace kelvane {

class CWallStore {
public:
    CWallStore() { reset(); }

    template <class Keys>
    Status backupWalls(const SparseContainer<Block1, Keys>& leaves);

    // Makes solid, in every leaf, the walls and what the flood did not reach, and empties the store.
    // Requires that no leaf was removed since the backup.
    template <class Keys>
    Status flipAndExcludeWalls(SparseContainer<Block1, Keys>& leaves);

    // Counts bytes: those written, and those reserved.
    MemoryStats getMemoryStats() const;

    // The bits start on a 16-byte boundary; the gap before them is zero, so that it compresses to nothing.
    struct alignas(16) Record {
        std::uint64_t key;
        std::uint64_t unused;
        Block1 bits;
    };
    static_assert(sizeof(Record) == 80);

    static constexpr std::uint32_t kBatchRecords = 1638; // just under 128 KiB
    static constexpr std::size_t kChunkBytes = std::size_t(1) << 20;

private:
    template <class Keys>
    Status flipBatch(SparseContainer<Block1, Keys>& leaves, std::uint32_t number, std::uint64_t offset,
                     std::vector<char>& packed, std::vector<Record>& records) const;

    void reset();
    void store(const std::vector<char>& packed);
    void append(const void* data, std::size_t size);
    // False when the stream ends first.
    bool read(std::uint64_t& offset, void* data, std::size_t size) const;

    std::vector<std::vector<char>> chunks_;
    std::uint64_t size_ = 0;
};

} // namespace kelvane
