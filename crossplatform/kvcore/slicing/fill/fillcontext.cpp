/*
 * Floods the empty space of a volume from seeds, switching between levels as the space gets
 * coarser or finer. Newly reached cells are marked at once and pushed as a record; each step pops
 * one record and carries it across the six faces, into mixed children of the same block and into
 * the neighbouring blocks. What crosses the region's border is kept per face, for another context
 * to take in through applyActivation.
 */
#include "kvcore/slicing/fill/fillcontext.h"

namespace kelvane {
namespace {

template <class Block>
constexpr bool kIsLeaf = std::is_same_v<Block, Block1>;

template <class Block>
using ParentOf = CompoundBlock<Block>;

} // namespace

// Unlike send, this does not test the region, so the voxel must lie inside it. If no leaf exists
// there, reachesDownTo has already flooded any empty space in its place.
template <class Keys>
void FillContext<Keys>::seedVoxel(Int3 voxel)
{
    const Int3 origin = blockOrigin<Block1>(voxel);
    if (reachesDownTo<Block1>(origin))
        flood(blockAt<Block1>(origin), origin, VoxelMask::only(Block1::positionOf(voxel)));
}

// The face is the direction of travel, so it stays the same on both sides of the border.
template <class Keys>
void FillContext<Keys>::applyActivation(Block3Activate& packet)
{
    const auto receive = [&]<class Block>(const std::vector<FillRecord<Block>>& records) {
        for (const FillRecord<Block>& record : records)
            send<Block>(record.origin, record.mask, packet.face);
    };
    receive(packet.seeds.of<Block3>());
    receive(packet.seeds.of<Block2>());
    receive(packet.seeds.of<Block1>());
}

template <class Keys>
bool FillContext<Keys>::step()
{
    if (spreadNext<Block1>())
        ++leafSteps_;
    else if (spreadNext<Block2>())
        ++block2Steps_;
    else
        return spreadNext<Block3>();
    return true;
}

template <class Keys>
template <class Block>
bool FillContext<Keys>::spreadNext()
{
    auto& stack = stacks_.of<Block>();
    if (stack.empty())
        return false;
    // The record is copied and popped first, because the calls below may push onto this same stack
    // and move its contents.
    const auto [reached, origin] = stack.back();
    stack.pop_back();

#pragma GCC unroll 6
    for (const Face face : kFaces) {
        if constexpr (!kIsLeaf<Block>)
            enterChildren<Block>(origin, stepInside(reached, face), face);
        // The neighbour is one block size away: from a leaf at x = 56, the step towards higher x
        // gives a leaf origin at x = 64.
        if (const auto seeds = stepAcross(reached, face); seeds.any())
            send<Block>(origin + unitStep(face) * Block::kSize, seeds, face);
    }
    return true;
}

// For a block that may not exist, and may lie anywhere.
template <class Keys>
template <class Block>
void FillContext<Keys>::send(Int3 origin, const typename Block::Mask& seeds, Face face)
{
    // Seeds inside the region are used at once and those elsewhere in the volume wait in
    // outgoing_; seeds beyond the volume are dropped, which ends the flood at the box.
    if (region_.contains(origin)) {
        if (reachesDownTo<Block>(origin))
            enter<Block>(origin, seeds, face);
    } else if (volume_.box().contains(origin)) {
        outgoing_[int(face)].template of<Block>().push_back({seeds, origin});
    }
}

// Whether the block exists. Where it does not, the empty space in its place is flooded whole.
template <class Keys>
template <class Block>
bool FillContext<Keys>::reachesDownTo(Int3 origin)
{
    if constexpr (std::is_same_v<Block, Block3>) {
        return true;
    } else {
        using Parent = ParentOf<Block>;
        // Ancestors are checked from the top down, so blockAt looks for a parent only where the
        // level above says mixed.
        if (!reachesDownTo<Parent>(origin))
            return false;
        Parent& parent = blockAt<Parent>(origin);
        const BlockState state = parent.stateAt(origin);
        // One mark here can stand for much space: an empty position of a Block3 is 64 x 64 x 32
        // voxels. The state was read before the flood, so the result is still false and the caller
        // does not look for a block. A full position needs nothing.
        if (state == BlockState::Empty)
            flood(parent, blockOrigin<Parent>(origin), PositionMask::only(Parent::positionOf(origin)));
        return state == BlockState::Mixed;
    }
}

// For a block that exists; the seeds lie on the layer by which a flood in this direction enters it.
template <class Keys>
template <class Block>
void FillContext<Keys>::enter(Int3 origin, const typename Block::Mask& seeds, Face face)
{
    if constexpr (!kIsLeaf<Block>)
        enterChildren<Block>(origin, seeds, face);
    flood(blockAt<Block>(origin), origin, seeds);
}

// Enters those of the positions that are mixed, each on a whole side.
template <class Keys>
template <class Block>
void FillContext<Keys>::enterChildren(Int3 origin, const PositionMask& positions, Face face)
{
    using Child = typename Block::Child;
    const PositionMask mixed = positions & blockAt<Block>(origin).mixed;
    if (!mixed.any())
        return;
    // A position at this level was reached from a cell of its own size, so the child is touched on
    // its entire side. For a Block2 child this repeats down to its leaves.
    const auto side = faceLayer<typename Child::Mask>(face);
    mixed.forEach([&](Int3 position) { enter<Child>(Block::childOrigin(origin, position), side, face); });
}

// Marking cells as soon as they are reached means that none is ever on a stack twice.
template <class Keys>
template <class Block>
void FillContext<Keys>::flood(Block& block, Int3 origin, const typename Block::Mask& seeds)
{
    // The open cells are taken before the new ones are marked, so flooding the same place again
    // reaches nothing and pushes nothing. That is what brings the fill to rest.
    typename Block::Mask reached;
    if constexpr (kIsLeaf<Block>)
        block |= reached = propagateFill(seeds, ~block);
    else
        block.full |= reached = propagateFill(seeds, block.emptyPositions());
    if (reached.any())
        stacks_.of<Block>().push_back({reached, origin});
}

template <class Keys>
template <class Block>
Block& FillContext<Keys>::blockAt(Int3 voxel)
{
    Block* block;
    if constexpr (kIsLeaf<Block>)
        block = volume_.level1.find(voxel);
    else if constexpr (std::is_same_v<Block, Block2>)
        block = volume_.level2.find(voxel);
    else
        block = &volume_.level3.at(voxel);
    // A state can say mixed with no block behind it if the parents were not brought up to date;
    // this stops the flood there. References stay valid during a flood, since it adds and removes
    // no blocks.
    if (!block) [[unlikely]]
        throw StatusError(kPointer);
    return *block;
}

// The member bodies are compiled only here, so a further kind of keys needs its own instantiation
// to link.
template class FillContext<SparseKeys>;
template class FillContext<DenseKeys>;

} // namespace kelvane
