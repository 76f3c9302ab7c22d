#include "kvcore/slicing/fill/wallsstore.h"

#include "kvcore/utils/parallelcompute.h"

#include <cstring>
#include <lz4.h>
#include <span>

namespace kelvane {
namespace {

using Records = std::vector<CWallStore::Record>;

constexpr int kBatchBytes = CWallStore::kBatchRecords * sizeof(CWallStore::Record);

} // namespace

template <class Keys>
Status CWallStore::backupWalls(const SparseContainer<Block1, Keys>& leaves)
{
    // With room for the worst case, compressing cannot fail.
    const auto compress = [](const Records& records, std::vector<char>& packed) {
        const int size = int(records.size() * sizeof(Record));
        packed.resize(std::size_t(LZ4_compressBound(size)));
        packed.resize(std::size_t(LZ4_compress_default(reinterpret_cast<const char*>(records.data()), packed.data(),
                                                       size, int(packed.size()))));
    };
    const auto store = [this](const std::vector<char>& packed) {
        const auto size = std::uint32_t(packed.size());
        append(&size, sizeof size);
        append(packed.data(), packed.size());
    };
    ParallelCompute<Records, std::vector<char>> pool(compress, store);
    KV_CHECK(pool.startup());

    Records batch;
    for (std::uint32_t number = 0; number < leaves.size(); ++number) {
        if (batch.empty())
            batch.reserve(kBatchRecords);
        batch.push_back({leaves.keyAt(number), 0, leaves[number]});
        if (batch.size() == kBatchRecords || number + 1 == leaves.size()) {
            pool.submit(batch);
            batch.clear();
        }
    }
    pool.waitAll();
    return kOk;
}

template <class Keys>
Status CWallStore::flipAndExcludeWalls(SparseContainer<Block1, Keys>& leaves)
{
    std::vector<char> packed;
    Records batch(kBatchRecords);
    // The records follow the leaves' numbers at the backup, which the flood keeps, so a leaf is found without a lookup.
    std::uint32_t number = 0;
    for (std::uint64_t offset = 0; offset < size_;) {
        std::uint32_t size = 0;
        if (!read(offset, &size, sizeof size) || size > std::uint32_t(LZ4_compressBound(kBatchBytes)))
            return KV_FAIL(kCorruptWalls);
        packed.resize(size);
        if (!read(offset, packed.data(), size))
            return KV_FAIL(kCorruptWalls);
        const int unpacked =
            LZ4_decompress_safe(packed.data(), reinterpret_cast<char*>(batch.data()), int(size), kBatchBytes);
        if (unpacked < 1 || unpacked % sizeof(Record) != 0)
            return KV_FAIL(kCorruptWalls);
        for (const Record& record : std::span(batch).first(unpacked / sizeof(Record))) {
            const auto key = typename SparseContainer<Block1, Keys>::Key(record.key);
            Block1* leaf =
                number < leaves.size() && leaves.keyAt(number) == key ? &leaves[number] : leaves.map().find(key);
            ++number;
            if (!leaf) [[unlikely]]
                return KV_FAIL(kPointer);
            *leaf = {~*leaf | record.bits};
        }
    }
    reset();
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
    chunks_.resize(1);
    chunks_[0].clear();
    chunks_[0].reserve(kChunkBytes);
    size_ = 0;
}

void CWallStore::append(const void* data, std::size_t size)
{
    for (const char* bytes = static_cast<const char*>(data); size > 0;) {
        if (chunks_.back().size() == kChunkBytes)
            chunks_.emplace_back().reserve(kChunkBytes);
        std::vector<char>& chunk = chunks_.back();
        const std::size_t part = std::min(size, kChunkBytes - chunk.size());
        chunk.insert(chunk.end(), bytes, bytes + part);
        bytes += part;
        size -= part;
        size_ += part;
    }
}

bool CWallStore::read(std::uint64_t& offset, void* data, std::size_t size) const
{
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

template Status CWallStore::backupWalls(const SparseContainer<Block1, SparseKeys>&);
template Status CWallStore::backupWalls(const SparseContainer<Block1, DenseKeys>&);
template Status CWallStore::flipAndExcludeWalls(SparseContainer<Block1, SparseKeys>&);
template Status CWallStore::flipAndExcludeWalls(SparseContainer<Block1, DenseKeys>&);

} // namespace kelvane
