// Flooding within one block, on whole planes of bits at a time. The same few operations serve the voxels of a leaf
// (depth 8) and the positions of a Block2 or Block3 (depth 4).
#pragma once

#include "kvcore/slicing/blockstorage/blocks.h"

namespace kelvane {

// The direction in which the flood moves, and so the side by which it leaves a block.
enum class Face : std::uint8_t { MinusX, PlusX, MinusY, PlusY, MinusZ, PlusZ };

inline constexpr Face kFaces[] = {Face::MinusX, Face::PlusX, Face::MinusY, Face::PlusY, Face::MinusZ, Face::PlusZ};

constexpr Int3 unitStep(Face face)
{
    constexpr Int3 kSteps[] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    return kSteps[int(face)];
}

inline constexpr std::uint64_t kLastColumn = kFirstColumn << 7;

// The cells one step further, as far as they stay in the block.
template <int Depth>
constexpr BitGrid<Depth> stepInside(const BitGrid<Depth>& cells, Face face)
{
    BitGrid<Depth> moved;
    for (int z = 0; z < Depth; ++z) {
        switch (face) {
        case Face::MinusX: moved.planes[z] = cells.planes[z] >> 1 & ~kLastColumn; break;
        case Face::PlusX: moved.planes[z] = cells.planes[z] << 1 & ~kFirstColumn; break;
        case Face::MinusY: moved.planes[z] = cells.planes[z] >> 8; break;
        case Face::PlusY: moved.planes[z] = cells.planes[z] << 8; break;
        case Face::MinusZ: moved.planes[z] = z + 1 < Depth ? cells.planes[z + 1] : 0; break;
        case Face::PlusZ: moved.planes[z] = z > 0 ? cells.planes[z - 1] : 0; break;
        }
    }
    return moved;
}

// The cells of the neighbouring block on which those that step out of this one land.
template <int Depth>
constexpr BitGrid<Depth> stepAcross(const BitGrid<Depth>& cells, Face face)
{
    BitGrid<Depth> moved;
    for (int z = 0; z < Depth; ++z) {
        switch (face) {
        case Face::MinusX: moved.planes[z] = cells.planes[z] << 7 & kLastColumn; break;
        case Face::PlusX: moved.planes[z] = cells.planes[z] >> 7 & kFirstColumn; break;
        case Face::MinusY: moved.planes[z] = cells.planes[z] << 56; break;
        case Face::PlusY: moved.planes[z] = cells.planes[z] >> 56; break;
        case Face::MinusZ: moved.planes[z] = z == Depth - 1 ? cells.planes[0] : 0; break;
        case Face::PlusZ: moved.planes[z] = z == 0 ? cells.planes[Depth - 1] : 0; break;
        }
    }
    return moved;
}

// The whole layer by which a flood that moves in this direction enters a block.
template <class Mask>
constexpr Mask faceLayer(Face face)
{
    return stepAcross(Mask::all(), face);
}

// The open cells that are six-connected to an open seed.
template <int Depth>
constexpr BitGrid<Depth> propagateFill(const BitGrid<Depth>& seeds, const BitGrid<Depth>& open)
{
    BitGrid<Depth> reached = seeds & open;
    const auto growPlane = [&](int z, std::uint64_t neighbour) {
        std::uint64_t plane = (reached.planes[z] | neighbour) & open.planes[z];
        plane |= ((plane << 1 & ~kFirstColumn) | (plane >> 1 & ~kLastColumn)) & open.planes[z];
        plane |= (plane << 8 | plane >> 8) & open.planes[z];
        return reached.planes[z] = plane;
    };
    // A sweep up and one down carry the flood through all planes at once.
    for (BitGrid<Depth> before; (reached & ~before).any();) {
        before = reached;
        std::uint64_t carried = 0;
        for (int z = 0; z < Depth; ++z)
            carried = growPlane(z, carried);
        for (int z = Depth - 1; z >= 0; --z)
            carried = growPlane(z, carried);
    }
    return reached;
}

} // namespace kelvane
