/*
 * Packs the leaves' walls with LZ4 before the flood and merges them into the flooded leaves after
 * it. The backup compresses batches on a pool but stores them in leaf order. The way back first
 * walks the length words to find where each batch starts, then unpacks the batches in parallel; as
 * they cover different leaves, the threads need no lock. append() and read() hide that the stream
 * is cut into chunks.
 */
#include "kvcore/slicing/fill/wallsstore.h"

#include "kvcore/utils/parallel.h"
#include "kvcore/utils/parallelcompute.h"

#include <cstring>
#include <lz4.h>
#include <map>
#include <span>

namespace kelvane {
namespace {

using Records = std::vector<CWallStore::Record>;

// The records that it packs, and where they go in the stream.
struct Packed {
    std::uint32_t number = 0;
    Records records;
    std::vector<char> bytes;
};

// 1638 records of 80 bytes make 131040, the most that one batch may unpack to.
constexpr int kBatchBytes = CWallStore::kBatchRecords * sizeof(CWallStore::Record);

} // namespace

// Appends to the stream, while the way back counts leaves from its start, so the store must be
// empty when this begins.
template <class Keys>
Status CWallStore::backupWalls(const SparseContainer<Block1, Keys>& leaves)
{
    // Each worker copies its own batch's leaves. With room for the worst case, compressing cannot fail.
    const auto pack = [&leaves](const std::uint32_t& batch, Packed& packed) {
        // With 4000 leaves, batch 1 covers 1638 to 3275 and batch 2 the last 724.
        const std::uint32_t first = batch * kBatchRecords, end = std::min(first + kBatchRecords, leaves.size());
        packed.records.clear();
        packed.records.reserve(kBatchRecords);
        for (std::uint32_t number = first; number < end; ++number)
            packed.records.push_back({leaves.keyAt(number), 0, leaves[number]});
        const int size = int(packed.records.size() * sizeof(Record));
        packed.bytes.resize(std::size_t(LZ4_compressBound(size)));
        // The call compresses into the worst-case buffer and returns the length, to which the
        // buffer is then cut.
        packed.bytes.resize(std::size_t(LZ4_compress_default(reinterpret_cast<const char*>(packed.records.data()),
                                                             packed.bytes.data(), size, int(packed.bytes.size()))));
        packed.number = batch;
    };
    // Batches are stored in the order of their leaves, so that each can later be unpacked on its own.
    std::uint32_t nextToStore = 0;
    std::map<std::uint32_t, std::vector<char>> early;
    // If the batches finish as 1, 2, 0, the first two wait in `early`; batch 0 is then stored and
    // draws 1 and 2 after it. It takes no lock, so it relies on being called for one result at a
    // time.
    const auto storeInOrder = [&](const Packed& packed) {
        if (packed.number != nextToStore) {
            early.emplace(packed.number, packed.bytes);
            return;
        }
        store(packed.bytes);
        for (++nextToStore; !early.empty() && early.begin()->first == nextToStore; ++nextToStore)
            store(early.extract(early.begin()).mapped());
    };
    // Declared after the state that its callbacks refer to, so that it is destroyed before them.
    ParallelCompute<std::uint32_t, Packed> pool(pack, storeInOrder);
    KV_CHECK(pool.startup());

    for (std::uint32_t batch = 0; batch < ceilDiv(leaves.size(), kBatchRecords); ++batch) {
        std::uint32_t next = batch;
        pool.submit(next);
    }
    pool.waitAll();
    return kOk;
}

template <class Keys>
Status CWallStore::flipAndExcludeWalls(SparseContainer<Block1, Keys>& leaves)
{
    std::vector<std::uint64_t> starts;
    for (std::uint64_t offset = 0; offset < size_;) {
        // A start points at the length word: after a first batch of 1000 packed bytes, the second
        // starts at 1004.
        starts.push_back(offset);
        std::uint32_t size = 0;
        // The length is checked against both the largest possible batch and the rest of the
        // stream, before anything is allocated or skipped by it.
        if (!read(offset, &size, sizeof size) || size > std::uint32_t(LZ4_compressBound(kBatchBytes)) ||
            size > size_ - offset)
            return KV_FAIL(kCorruptWalls);
        offset += size;
    }

    struct Scratch {
        std::vector<char> packed;
        Records records;
    };
    // Buffers belong to a worker and are reused from batch to batch, whereas each batch has its
    // own result, so neither needs a lock.
    std::vector<Scratch> scratch(static_cast<std::size_t>(maxThreads()));
    std::vector<Status> results(starts.size(), kOk);
    parallelFor(starts.size(), [&](std::size_t batch, int worker) {
        Scratch& work = scratch[std::size_t(worker)];
        // flipBatch() lets LZ4 write up to kBatchBytes here, so the full size must be in place
        // first.
        work.records.resize(kBatchRecords);
        results[batch] =
            flipBatch(leaves, std::uint32_t(batch) * kBatchRecords, starts[batch], work.packed, work.records);
    });
    // A failure does not undo the other batches: their leaves are already flipped, and the store
    // keeps its content.
    for (const Status result : results) {
        if (failed(result))
            return KV_FAIL(result);
    }
    reset();
    return kOk;
}

// The records follow the leaves' numbers at the backup, which the flood keeps, so a leaf is found without a lookup.
template <class Keys>
Status CWallStore::flipBatch(SparseContainer<Block1, Keys>& leaves, std::uint32_t number, std::uint64_t offset,
                             std::vector<char>& packed, std::vector<Record>& records) const
{
    std::uint32_t size = 0;
    if (!read(offset, &size, sizeof size))
        return kCorruptWalls;
    packed.resize(size);
    if (!read(offset, packed.data(), size))
        return kCorruptWalls;
    const int unpacked =
        LZ4_decompress_safe(packed.data(), reinterpret_cast<char*>(records.data()), int(size), kBatchBytes);
    // LZ4 reports an error as a negative number. That test has to come first, because the
    // remainder is taken unsigned.
    if (unpacked < 1 || unpacked % sizeof(Record) != 0)
        return kCorruptWalls;
    for (const Record& record : std::span(records).first(unpacked / sizeof(Record))) {
        const auto key = typename SparseContainer<Block1, Keys>::Key(record.key);
        // The number is only a guess that the key confirms; if it does not fit, the map is asked.
        Block1* leaf = number < leaves.size() && leaves.keyAt(number) == key ? &leaves[number] : leaves.map().find(key);
        ++number;
        // Per voxel, a reached one goes from 1 to 0, an unreached one from 0 to 1, and a wall ends
        // as 1 whatever the leaf says, since its bit is set in the record.
        if (!leaf) [[unlikely]]
            return kPointer;
        *leaf = {~*leaf | record.bits};
    }
    return kOk;
}

MemoryStats CWallStore::getMemoryStats() const
{
    std::size_t reserved = 0;
    for (const std::vector<char>& chunk : chunks_)
        reserved += chunk.capacity();
    return {std::size_t(size_), reserved, std::size_t(size_)};
}

void CWallStore::reset()
{
    // One chunk always stays, because append() looks at the last one without asking whether there
    // is any.
    chunks_.resize(1);
    chunks_[0].clear();
    chunks_[0].reserve(kChunkBytes);
    size_ = 0;
}

void CWallStore::store(const std::vector<char>& packed)
{
    const auto size = std::uint32_t(packed.size());
    append(&size, sizeof size);
    append(packed.data(), packed.size());
}

void CWallStore::append(const void* data, std::size_t size)
{
    for (const char* bytes = static_cast<const char*>(data); size > 0;) {
        // A new chunk is opened only when the last is full, so all but the last hold exactly
        // kChunkBytes. read() finds its place by division and depends on that.
        if (chunks_.back().size() == kChunkBytes)
            chunks_.emplace_back().reserve(kChunkBytes);
        std::vector<char>& chunk = chunks_.back();
        // Of 300000 bytes for a chunk that holds 1000000, 48576 go into it and 251424 into the
        // next.
        const std::size_t part = std::min(size, kChunkBytes - chunk.size());
        chunk.insert(chunk.end(), bytes, bytes + part);
        bytes += part;
        size -= part;
        size_ += part;
    }
}

bool CWallStore::read(std::uint64_t& offset, void* data, std::size_t size) const
{
    // Needs an offset within the stream, or the difference wraps. On false, neither the offset nor
    // the data has changed.
    if (size > size_ - offset)
        return false;
    for (char* bytes = static_cast<char*>(data); size > 0;) {
        const std::vector<char>& chunk = chunks_[std::size_t(offset / kChunkBytes)];
        const std::size_t at = std::size_t(offset % kChunkBytes), part = std::min(size, chunk.size() - at);
        std::memcpy(bytes, chunk.data() + at, part);
        bytes += part;
        size -= part;
        offset += part;
    }
    return true;
}

// The template bodies are visible only here, so each kind of keys in use needs its own
// instantiation.
template Status CWallStore::backupWalls(const SparseContainer<Block1, SparseKeys>&);
template Status CWallStore::backupWalls(const SparseContainer<Block1, DenseKeys>&);
template Status CWallStore::flipAndExcludeWalls(SparseContainer<Block1, SparseKeys>&);
template Status CWallStore::flipAndExcludeWalls(SparseContainer<Block1, DenseKeys>&);

} // namespace kelvane
