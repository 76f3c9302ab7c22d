// The 64-byte records of the voxel volume. A leaf (Block1) is 8 x 8 x 8 voxels; a Block2 tells the state of 8 x 8 x 4
// leaves, and a Block3 that of 8 x 8 x 4 Block2s. Any voxel position selects its own child in the block that holds it.
#pragma once

#include "kvcore/utils/numeric.h"
#include "kvcore/utils/vector.h"

#include <bit>
#include <cstdint>

namespace kelvane {

// Multiply and divide each axis by a power of two; the division rounds towards minus infinity.
constexpr Int3 operator<<(Int3 p, Int3 shift)
{
    return {p.x << shift.x, p.y << shift.y, p.z << shift.z};
}

constexpr Int3 operator>>(Int3 p, Int3 shift)
{
    return {p.x >> shift.x, p.y >> shift.y, p.z >> shift.z};
}

// Halves go to the even neighbour.
template <class T>
Int3 nearestVoxel(Vector3<T> p)
{
    return {roundToEven(p.x), roundToEven(p.y), roundToEven(p.z)};
}

// The voxels from `origin` up to, but not including, `end`.
struct VoxelBox {
    Int3 origin;
    Int3 end;

    constexpr Int3 size() const { return end - origin; }
    constexpr bool empty() const { return end.x <= origin.x || end.y <= origin.y || end.z <= origin.z; }
    constexpr bool contains(Int3 p) const
    {
        return p.x >= origin.x && p.x < end.x && p.y >= origin.y && p.y < end.y && p.z >= origin.z && p.z < end.z;
    }

    friend constexpr bool operator==(const VoxelBox&, const VoxelBox&) = default;
};

// The bits of a plane with x = 0.
inline constexpr std::uint64_t kFirstColumn = 0x0101010101010101;

// 8 x 8 x Depth bits: (x, y, z) is bit 8 y + x of plane z.
template <int Depth>
struct BitGrid {
    std::uint64_t planes[Depth] = {};

    static constexpr BitGrid all() { return ~BitGrid{}; }
    static constexpr BitGrid only(Int3 cell)
    {
        BitGrid grid;
        grid.set(cell);
        return grid;
    }

    constexpr bool test(Int3 cell) const { return (planes[cell.z] & bitOf(cell)) != 0; }
    constexpr void set(Int3 cell) { planes[cell.z] |= bitOf(cell); }
    constexpr void reset(Int3 cell) { planes[cell.z] &= ~bitOf(cell); }

    // Row 8 z + y, with x as the bit number.
    constexpr std::uint8_t row(int index) const { return std::uint8_t(planes[index >> 3] >> (index & 7) * 8); }
    constexpr void addToRow(int index, std::uint8_t bits)
    {
        planes[index >> 3] |= std::uint64_t(bits) << (index & 7) * 8;
    }

    constexpr bool any() const
    {
        std::uint64_t bits = 0;
        for (const std::uint64_t plane : planes)
            bits |= plane;
        return bits != 0;
    }
    constexpr bool allSet() const { return !(~*this).any(); }

    // Calls visit(cell) for every set bit.
    template <class Visit>
    constexpr void forEach(const Visit& visit) const
    {
        for (int z = 0; z < Depth; ++z) {
            for (std::uint64_t rest = planes[z]; rest != 0; rest &= rest - 1) {
                const int bit = std::countr_zero(rest);
                visit(Int3{bit & 7, bit >> 3, z});
            }
        }
    }

    constexpr BitGrid& operator|=(const BitGrid& other)
    {
        for (int z = 0; z < Depth; ++z)
            planes[z] |= other.planes[z];
        return *this;
    }
    constexpr BitGrid& operator&=(const BitGrid& other)
    {
        for (int z = 0; z < Depth; ++z)
            planes[z] &= other.planes[z];
        return *this;
    }
    friend constexpr BitGrid operator~(BitGrid grid)
    {
        for (std::uint64_t& plane : grid.planes)
            plane = ~plane;
        return grid;
    }
    friend constexpr BitGrid operator|(BitGrid a, const BitGrid& b) { return a |= b; }
    friend constexpr BitGrid operator&(BitGrid a, const BitGrid& b) { return a &= b; }
    friend constexpr bool operator==(const BitGrid&, const BitGrid&) = default;

private:
    static constexpr std::uint64_t bitOf(Int3 cell) { return std::uint64_t(1) << (cell.y * 8 + cell.x); }
};

using VoxelMask = BitGrid<8>;
using PositionMask = BitGrid<4>;

// A set bit is a solid voxel.
struct Block1 : VoxelMask {
    using Mask = VoxelMask;
    static constexpr Int3 kShift{3, 3, 3};
    static constexpr Int3 kSize{8, 8, 8};

    static constexpr Int3 positionOf(Int3 voxel) { return {voxel.x & 7, voxel.y & 7, voxel.z & 7}; }
};

// Only mixed positions own a block below, so a solid interior costs no more memory than empty space.
enum class BlockState : std::uint8_t { Empty, Mixed, Full };

// The two bits of each state lie in two masks, so that all 256 positions are handled in a few word operations.
// Merging blocks can leave a position in both; it then counts as full.
template <class ChildBlock>
struct CompoundBlock {
    using Child = ChildBlock;
    using Mask = PositionMask;
    static constexpr Int3 kShift = Child::kShift + Int3{3, 3, 2};
    static constexpr Int3 kSize = Int3::all(1) << kShift;

    PositionMask mixed;
    PositionMask full;

    static constexpr Int3 positionOf(Int3 voxel)
    {
        const Int3 child = voxel >> Child::kShift;
        return {child.x & 7, child.y & 7, child.z & 3};
    }
    static constexpr Int3 childOrigin(Int3 origin, Int3 position) { return origin + (position << Child::kShift); }

    constexpr BlockState stateAt(Int3 voxel) const
    {
        const Int3 position = positionOf(voxel);
        return full.test(position) ? BlockState::Full : mixed.test(position) ? BlockState::Mixed : BlockState::Empty;
    }
    constexpr void markMixed(Int3 voxel)
    {
        mixed.set(positionOf(voxel));
        full.reset(positionOf(voxel));
    }
    constexpr void markFull(Int3 voxel)
    {
        full.set(positionOf(voxel));
        mixed.reset(positionOf(voxel));
    }

    constexpr PositionMask emptyPositions() const { return ~(mixed | full); }
    constexpr void foldFullStates() { mixed &= ~full; }

    constexpr CompoundBlock& operator|=(const CompoundBlock& other)
    {
        mixed |= other.mixed;
        full |= other.full;
        return *this;
    }
    friend constexpr bool operator==(const CompoundBlock&, const CompoundBlock&) = default;
};

using Block2 = CompoundBlock<Block1>; // 64 x 64 x 32 voxels
using Block3 = CompoundBlock<Block2>; // 512 x 512 x 128 voxels
static_assert(sizeof(Block1) == 64 && sizeof(Block2) == 64 && sizeof(Block3) == 64);

// The first voxel of the block that holds a voxel.
template <class Block>
constexpr Int3 blockOrigin(Int3 voxel)
{
    return voxel >> Block::kShift << Block::kShift;
}

// The smallest box of whole blocks around a box.
template <class Block>
constexpr VoxelBox wholeBlocks(const VoxelBox& box)
{
    return {blockOrigin<Block>(box.origin), blockOrigin<Block>(box.end + Block::kSize - Int3::all(1))};
}

} // namespace kelvane
