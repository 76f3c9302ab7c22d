/*
 * Lays a grid of Block3 cells around a voxel box. Both ways of sizing it go through place(), which
 * drops the old records; allocatePages() then fills in empty ones.
 */
#include "kvcore/slicing/blockstorage/block3grid.h"

#include "kvcore/utils/failure.h"

namespace kelvane {

Status Block3Grid::gridExtents(const Box& bounds, Float3 voxelsPerMm)
{
    if (!isFinite(voxelsPerMm) || std::min({voxelsPerMm.x, voxelsPerMm.y, voxelsPerMm.z}) <= 0)
        return kInvalidArg;
    // The end is exclusive, hence 5 for a margin of 4: 0 to 10 mm at 2 voxels per mm gives -4 to
    // 25, last voxel 24.
    const Float3 low = bounds.min * voxelsPerMm - Float3::all(4);
    const Float3 high = bounds.max * voxelsPerMm + Float3::all(5);
    for (const Float3 corner : {low, high}) {
        if (const Status range = checkVoxelRange(corner.as<double>()); failed(range))
            return bounds.empty() ? kInvalidArg : range;
    }
    return place({nearestVoxel(low), nearestVoxel(high)});
}

Status Block3Grid::initSizeAndAllocate(const VoxelBox& voxels)
{
    KV_CHECK(place(voxels));
    return allocatePages() ? kOk : KV_FAIL(kOutOfMemory);
}

bool Block3Grid::allocatePages()
{
    // Cannot overflow: place() keeps x * y within 32 bits, and z is below 2^31.
    const std::uint64_t count = std::uint64_t(extents_.x) * unsigned(extents_.y) * unsigned(extents_.z);
    // Past this size resize() throws std::length_error, which the handler below does not catch.
    if (count > cells_.max_size())
        return false;
    try {
        cells_.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

Int3 Block3Grid::originOf(std::size_t number) const
{
    // Inverts numberOf(): with extents 3 x 2 x 2, number 10 lies in row 3, cell (1, 1, 1).
    const std::size_t row = number / extents_.x;
    const Int3 cell{int(number % extents_.x), int(row % extents_.y), int(row / extents_.y)};
    return box_.origin + (cell << Block3::kShift);
}

Status Block3Grid::place(const VoxelBox& voxels)
{
    const VoxelBox box = wholeBlocks<Block3>(voxels);
    if (box.empty())
        return kInvalidArg;
    const Int3 extents = box.size() >> Block3::kShift;
    if (std::uint64_t(extents.x) * unsigned(extents.y) > UINT32_MAX)
        return kVolumeTooLarge;
    // Members change only after both checks, so a failure keeps the old grid.
    box_ = box;
    extents_ = extents;
    cells_ = std::vector<Block3>();
    return kOk;
}

} // namespace kelvane
