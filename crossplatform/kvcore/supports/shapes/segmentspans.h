// Where a shape covers the 8 x 8 rows of voxels that run along x through one row of leaf blocks.
#pragma once

#include "kvcore/slicing/blockstorage/blocks.h"

#include <array>
#include <cstdint>

namespace kelvane {

struct SegmentSpanList {
    static constexpr int kRows = 64;

    // No span reaches farther than this, so differences of their ends do not overflow.
    static constexpr std::int32_t kFar = 1 << 29;

    // Row z * 8 + y, like the bytes of a leaf, is covered from `start` up to but not including `end`; neither is
    // clipped to any block. A row that the shape misses runs from kFar to -kFar.
    alignas(16) std::array<std::int32_t, kRows> start;
    alignas(16) std::array<std::int32_t, kRows> end;

    struct Interval {
        std::int32_t start, end;
    };

    // From the first start to the last end.
    Interval hull() const;

    // What every row covers; its start is not below its end when that is nothing.
    Interval core() const;

    // The voxels of the leaf that begins at x0.
    VoxelMask voxelsFrom(std::int32_t x0) const;

    // Whether a span lies in the leaf that begins at x0, or ends right against it.
    bool reaches(std::int32_t x0) const;
};

} // namespace kelvane
