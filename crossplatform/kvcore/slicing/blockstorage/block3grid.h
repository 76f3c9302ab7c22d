// The top level of the voxel volume: a record for every 512 x 512 x 128 cell of its box.
#pragma once

#include "kvcore/slicing/blockstorage/blocks.h"
#include "kvcore/utils/box.h"

#include <kelvane/status.h>

#include <span>
#include <vector>

namespace kelvane {

// How far from zero a voxel may lie, so that the distance between two of them, rounded up to cells, fits 32 bits.
inline constexpr std::int32_t kMaxVoxelCoordinate = (1 << 30) - 4096;

// kInvalidArg for a point that is not a number, kVolumeTooLarge for one beyond kMaxVoxelCoordinate.
inline Status checkVoxelRange(Double3 p)
{
    const auto fits = [](double value) { return std::abs(value) <= kMaxVoxelCoordinate; };
    if (fits(p.x) && fits(p.y) && fits(p.z)) [[likely]]
        return kOk;
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z) ? kInvalidArg : kVolumeTooLarge;
}

class Block3Grid {
public:
    // Places the grid, without records, around a box in millimetres with at least four voxels to spare on every side.
    // A failure leaves the grid as it was.
    Status gridExtents(const Box& bounds, Float3 voxelsPerMm);

    // Places the grid around the voxels, with empty records.
    Status initSizeAndAllocate(const VoxelBox& voxels);

    // Creates the records that the grid lacks, empty; false when memory runs out.
    bool allocatePages();

    const VoxelBox& box() const { return box_; }
    Int3 extents() const { return extents_; }

    // The cells are numbered along x first.
    std::span<const Block3> cells() const { return cells_; }
    std::span<Block3> cells() { return cells_; }
    Int3 originOf(std::size_t number) const;
    std::size_t numberOf(Int3 voxel) const
    {
        const Int3 cell = (voxel - box_.origin) >> Block3::kShift;
        return (std::size_t(cell.z) * extents_.y + cell.y) * extents_.x + cell.x;
    }

    // Both require the records, and a voxel inside the box.
    const Block3& at(Int3 voxel) const { return cells_[numberOf(voxel)]; }
    Block3& at(Int3 voxel) { return cells_[numberOf(voxel)]; }

private:
    Status place(const VoxelBox& voxels);

    VoxelBox box_;
    Int3 extents_;
    std::vector<Block3> cells_;
};

} // namespace kelvane
