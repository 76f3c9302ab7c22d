// The two ways to give each block of a box a key. Only positions inside the box have one.
#pragma once

#include "kvcore/slicing/blockstorage/blocks.h"

#include <kelvane/status.h>

#include <type_traits>

namespace kelvane {

// The block's coordinates, packed side by side into 64 bits.
template <class Block>
class SparseContainerIndex {
public:
    using Key = std::uint64_t;

    // A failure leaves the index as it was.
    Status resize(const VoxelBox& voxels)
    {
        const VoxelBox box = wholeBlocks<Block>(voxels);
        if (box.empty())
            return kInvalidArg;
        const Int3 extents = box.size() >> Block::kShift;
        const int bitsX = int(std::bit_width(unsigned(extents.x))), bitsY = int(std::bit_width(unsigned(extents.y)));
        if (bitsX + bitsY > 31)
            return kVolumeTooLarge;
        origin_ = box.origin;
        shiftY_ = bitsX;
        shiftZ_ = bitsX + bitsY;
        return kOk;
    }

    Key keyOf(Int3 voxel) const
    {
        const Int3 block = (voxel - origin_) >> Block::kShift;
        return Key(block.x) | Key(block.y) << shiftY_ | Key(block.z) << shiftZ_;
    }

    Int3 originOf(Key key) const
    {
        const auto below = [key](int shift) { return key & ((Key(1) << shift) - 1); };
        const Int3 block{int(below(shiftY_)), int(below(shiftZ_) >> shiftY_), int(key >> shiftZ_)};
        return origin_ + (block << Block::kShift);
    }

private:
    Int3 origin_;
    int shiftY_ = 0;
    int shiftZ_ = 0;
};

// The block's number, counted along x first, in 32 bits.
template <class Block>
class DenseContainerIndex {
public:
    using Key = std::uint32_t;

    // A failure leaves the index as it was.
    Status resize(const VoxelBox& voxels)
    {
        const VoxelBox box = wholeBlocks<Block>(voxels);
        if (box.empty())
            return kInvalidArg;
        const Int3 extents = box.size() >> Block::kShift;
        const std::uint64_t layer = std::uint64_t(extents.x) * unsigned(extents.y);
        if (layer > UINT32_MAX || layer * unsigned(extents.z) > UINT32_MAX)
            return kVolumeTooLarge;
        origin_ = box.origin;
        row_ = Key(extents.x);
        layer_ = Key(layer);
        return kOk;
    }

    Key keyOf(Int3 voxel) const
    {
        const Int3 block = (voxel - origin_) >> Block::kShift;
        return Key(block.x) + Key(block.y) * row_ + Key(block.z) * layer_;
    }

    Int3 originOf(Key key) const
    {
        const Int3 block{int(key % row_), int(key % layer_ / row_), int(key / layer_)};
        return origin_ + (block << Block::kShift);
    }

private:
    Int3 origin_;
    Key row_ = 1;
    Key layer_ = 1;
};

struct SparseKeys {
    template <class Block>
    using Index = SparseContainerIndex<Block>;
};

struct DenseKeys {
    template <class Block>
    using Index = DenseContainerIndex<Block>;
};

// The keys of this build: one machine word each.
using BlockKeys = std::conditional_t<sizeof(void*) == 8, SparseKeys, DenseKeys>;

} // namespace kelvane
