// The voxel volume: three levels of blocks over one box, so that memory follows the surface of a solid.
//
// In a finished volume a block exists exactly where the state above it is mixed. While it is being written the leaves
// may run ahead of the states; markParentsMixed or collapseFullBlocks then catch up.
// Nothing here locks: one thread may write, or any number may read. Positions must lie inside box().
#pragma once

#include "kvcore/slicing/blockstorage/block3grid.h"
#include "kvcore/slicing/blockstorage/sparsecontainer.h"

namespace kelvane {

// What a volume holds in the 8 x 8 x 8 voxels around a position.
struct LeafView {
    BlockState state = BlockState::Empty;
    const Block1* bits = nullptr; // exactly when the state is mixed
};

template <class Keys>
class BasicContainersSet {
public:
    SparseContainer<Block1, Keys> level1;
    SparseContainer<Block2, Keys> level2;
    Block3Grid level3;

    // Empties the volume and places it around a box in millimetres. Level 3 gets its records later, from the fill.
    Status initSize(const Box& bounds, Double3 voxelsPerMm);
    // An empty, finished volume over the whole cells around the voxels, or over the box of another.
    Status initSize(const VoxelBox& voxels);
    Status initSize(const BasicContainersSet& other) { return initSize(other.box()); }

    void swap(BasicContainersSet& other) noexcept { std::swap(*this, other); }

    // Whole 512 x 512 x 128 cells; empty until the volume has a size.
    const VoxelBox& box() const { return level3.box(); }

    // The state of the 64 x 64 x 32 voxels around a position.
    BlockState getBlock2State(Int3 voxel) const { return level3.at(voxel).stateAt(voxel); }

    // What level 2 alone says of the leaf: empty when there is no Block2.
    BlockState getLeafState(Int3 voxel) const
    {
        const Block2* block = level2.find(voxel);
        return block ? block->stateAt(voxel) : BlockState::Empty;
    }

    // Looks through all three levels of a finished volume.
    LeafView leafAt(Int3 voxel) const
    {
        BlockState state = getBlock2State(voxel);
        if (state == BlockState::Mixed)
            state = getLeafState(voxel);
        if (state != BlockState::Mixed)
            return {state};
        const Block1* bits = level1.find(voxel);
        return {bits ? BlockState::Mixed : BlockState::Empty, bits};
    }

    // Builds levels 2 and 3 over the leaves. Requires the records of level 3.
    void markParentsMixed();

    // Finishes a volume whose leaves and full states were merged in from several writers.
    void collapseFullBlocks();

    // Adds a copy of the source's voxels. Both must be finished; kInvalidArg unless they have the same box.
    Status combine(const BasicContainersSet& source);

private:
    void markLeafAndParentMixed(Int3 voxel);
    // Requires a volume that is finished around the voxel, so that its leaf exists exactly if its state is mixed.
    void makeLeafFull(Int3 voxel);
    void makeBlock2Full(Int3 voxel);
};

extern template class BasicContainersSet<SparseKeys>;
extern template class BasicContainersSet<DenseKeys>;

using ContainersSet = BasicContainersSet<BlockKeys>;

} // namespace kelvane
