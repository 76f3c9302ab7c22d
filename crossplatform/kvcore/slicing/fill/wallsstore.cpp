#include "kvcore/slicing/fill/wallsstore.h"

#include "kvcore/utils/parallelcompute.h"

#include <lz4.h>
#include <utility>

namespace kelvane {
namespace {

constexpr std::uint32_t kBatchLeaves = 2048;
constexpr int kBatchBytes = kBatchLeaves * sizeof(Block1);

struct RawBatch {
    std::uint32_t first = 0;
    std::vector<Block1> leaves;
};

} // namespace

template <class Keys>
Status CWallStore::backupWalls(const SparseContainer<Block1, Keys>& leaves)
{
    // With room for the worst case, compressing cannot fail.
    const auto compress = [](const RawBatch& raw, Batch& packed) {
        packed.first = raw.first;
        packed.bytes.resize(LZ4_COMPRESSBOUND(kBatchBytes));
        const int size = LZ4_compress_default(reinterpret_cast<const char*>(raw.leaves.data()), packed.bytes.data(),
                                              int(raw.leaves.size() * sizeof(Block1)), int(packed.bytes.size()));
        packed.bytes.resize(std::size_t(size));
    };
    ParallelCompute<RawBatch, Batch> pool(compress, [this](const Batch& packed) { batches_.push_back(packed); });
    KV_CHECK(pool.startup());

    RawBatch raw;
    for (std::uint32_t first = 0; first < leaves.size(); first += kBatchLeaves) {
        raw.first = first;
        raw.leaves.resize(std::min(kBatchLeaves, leaves.size() - first));
        for (std::uint32_t index = 0; index < raw.leaves.size(); ++index)
            raw.leaves[index] = leaves[first + index];
        pool.submit(raw);
    }
    pool.waitAll();
    return kOk;
}

template <class Keys>
Status CWallStore::flipAndExcludeWalls(SparseContainer<Block1, Keys>& leaves)
{
    std::vector<Block1> walls(kBatchLeaves);
    for (const Batch& batch : std::exchange(batches_, {})) {
        const std::uint32_t count = std::min(kBatchLeaves, leaves.size() - batch.first);
        const int size = LZ4_decompress_safe(batch.bytes.data(), reinterpret_cast<char*>(walls.data()),
                                             int(batch.bytes.size()), kBatchBytes);
        if (size != int(count * sizeof(Block1)))
            return KV_FAIL(kCorruptWalls);
        for (std::uint32_t index = 0; index < count; ++index) {
            Block1& leaf = leaves[batch.first + index];
            leaf = {~leaf | walls[index]};
        }
    }
    return kOk;
}

MemoryStats CWallStore::getMemoryStats() const
{
    std::size_t bytes = 0;
    for (const Batch& batch : batches_)
        bytes += batch.bytes.size();
    return {bytes, bytes, bytes};
}

template Status CWallStore::backupWalls(const SparseContainer<Block1, SparseKeys>&);
template Status CWallStore::backupWalls(const SparseContainer<Block1, DenseKeys>&);
template Status CWallStore::flipAndExcludeWalls(SparseContainer<Block1, SparseKeys>&);
template Status CWallStore::flipAndExcludeWalls(SparseContainer<Block1, DenseKeys>&);

} // namespace kelvane
