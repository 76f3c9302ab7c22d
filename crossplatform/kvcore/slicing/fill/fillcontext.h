// One thread's flood through a region of a volume, in place. Empty space is flooded at the coarsest level that
// describes it, by marking its position full; only leaves are flooded voxel by voxel, by setting their bits.
// No block is added or removed, so contexts whose regions are different Block3s need no lock.
#pragma once

#include "kvcore/slicing/blockstorage/containersset.h"
#include "kvcore/slicing/fill/floodkernels.h"

#include <array>
#include <tuple>
#include <utility>

namespace kelvane {

// Some cells of the block that starts at `origin`.
template <class Block>
struct FillRecord {
    typename Block::Mask mask;
    Int3 origin;
};

// A list of records for each level.
class FillRecords {
public:
    template <class Block>
    std::vector<FillRecord<Block>>& of()
    {
        return std::get<std::vector<FillRecord<Block>>>(lists_);
    }

    bool empty() const
    {
        return std::apply([](const auto&... lists) { return (lists.empty() && ...); }, lists_);
    }

private:
    std::tuple<std::vector<FillRecord<Block1>>, std::vector<FillRecord<Block2>>, std::vector<FillRecord<Block3>>>
        lists_;
};

// The seeds that leave a region through one of its faces.
struct Block3Activate {
    Face face{};
    FillRecords seeds;
};

template <class Keys>
class FillContext {
public:
    // Requires a volume with its parents marked. The region is all of it at first.
    explicit FillContext(BasicContainersSet<Keys>& volume) : volume_(volume), region_(volume.box()) {}

    // Requires that the flood is at rest.
    void confineTo(const VoxelBox& region) { region_ = region; }

    void seedVoxel(Int3 voxel);
    void applyActivation(Block3Activate& packet);

    // Spreads one record to the blocks around it, the finest level first; false when the flood is at rest.
    bool step();

    // What has left the region through a face since the last call; never anything beyond the volume.
    Block3Activate takeOutgoing(Face face) { return {face, std::exchange(outgoing_[int(face)], {})}; }

    // Records waiting, and records spread so far.
    FillRecords& stacks() { return stacks_; }
    std::size_t leafSteps() const { return leafSteps_; }
    std::size_t block2Steps() const { return block2Steps_; }

private:
    template <class Block>
    bool spreadNext();
    template <class Block>
    void send(Int3 origin, const typename Block::Mask& seeds, Face face);
    template <class Block>
    bool reachesDownTo(Int3 origin);
    template <class Block>
    void enter(Int3 origin, const typename Block::Mask& seeds, Face face);
    template <class Block>
    void enterChildren(Int3 origin, const PositionMask& positions, Face face);
    template <class Block>
    void flood(Block& block, Int3 origin, const typename Block::Mask& seeds);
    template <class Block>
    Block& blockAt(Int3 voxel);

    BasicContainersSet<Keys>& volume_;
    VoxelBox region_;
    // Cells that are marked as reached, but whose neighbours have not been visited yet.
    FillRecords stacks_;
    std::array<FillRecords, std::size(kFaces)> outgoing_;
    std::size_t leafSteps_ = 0;
    std::size_t block2Steps_ = 0;
};

extern template class FillContext<SparseKeys>;
extern template class FillContext<DenseKeys>;

} // namespace kelvane
