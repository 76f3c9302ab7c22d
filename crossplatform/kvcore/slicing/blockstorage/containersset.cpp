/*
 * Sizes a three-level voxel volume, rebuilds the states of its upper levels from its leaves, and
 * merges one finished volume into another. A volume is sized first and its leaves written next;
 * then markParentsMixed or collapseFullBlocks brings levels 2 and 3 into line with them. Marking
 * runs upwards from leaf to Block2 to Block3, and a cell that becomes full drops what is stored
 * below it. combine does this as it goes, so its result needs no collapse afterwards.
 */
#include "kvcore/slicing/blockstorage/containersset.h"

#include "kvcore/utils/text.h"

namespace kelvane {
namespace {

void logRefusedBounds(const Box& bounds, Double3 voxelsPerMm)
{
    std::string text = "ContainersSet::initSize failed, the bounds are ";
    formatVec3(text, bounds.min);
    text += " - ";
    formatVec3(text, bounds.max);
    text += ", resolution ";
    formatVec3d(text, voxelsPerMm);
    logError("%s", text.c_str());
}

} // namespace

template <class Keys>
Status BasicContainersSet<Keys>::initSize(const Box& bounds, Double3 voxelsPerMm)
{
    // The new volume is built aside and swapped in last, so a failure at any level leaves this one
    // as it was.
    BasicContainersSet sized;
    if (const Status placed = sized.level3.gridExtents(bounds, voxelsPerMm.as<float>()); failed(placed)) {
        logRefusedBounds(bounds, voxelsPerMm);
        return KV_FAIL(placed);
    }
    // Level 3 settles the box, so it has to be placed before the finer levels can take their size
    // from it.
    KV_CHECK(sized.level2.resize(sized.box()));
    KV_CHECK(sized.level1.resize(sized.box()));
    swap(sized);
    return kOk;
}

template <class Keys>
Status BasicContainersSet<Keys>::initSize(const VoxelBox& voxels)
{
    BasicContainersSet sized;
    KV_CHECK(sized.level3.initSizeAndAllocate(voxels));
    KV_CHECK(sized.level2.resize(sized.box()));
    KV_CHECK(sized.level1.resize(sized.box()));
    swap(sized);
    return kOk;
}

template <class Keys>
void BasicContainersSet<Keys>::markParentsMixed()
{
    // Marking touches only levels 2 and 3, so the leaves keep their numbers during the loop.
    for (std::uint32_t number = 0; number < level1.size(); ++number)
        markLeafAndParentMixed(level1.originAt(number));
}

template <class Keys>
void BasicContainersSet<Keys>::collapseFullBlocks()
{
    // Leaves go before Block2s, because a Block2 can only be judged once its leaves have reported
    // to it. A leaf under a full Block2 is dropped early, before findOrCreate would make a parent
    // for it.
    level1.removeIf([this](Int3 origin, const Block1& leaf) {
        if (getBlock2State(origin) == BlockState::Full)
            return true;
        Block2& parent = level2.findOrCreate(origin);
        // Full wins over mixed: one writer may have marked the whole leaf while another set only
        // some of its bits.
        const bool full = parent.stateAt(origin) == BlockState::Full || leaf.allSet();
        full ? parent.markFull(origin) : parent.markMixed(origin);
        return full;
    });
    // A Block2 has 8 x 8 x 4 leaves; once all 256 are full, it shrinks to one full position in its
    // Block3.
    level2.removeIf([this](Int3 origin, Block2& block) {
        block.foldFullStates();
        Block3& parent = level3.at(origin);
        const bool full = parent.stateAt(origin) == BlockState::Full || block.full.allSet();
        full ? parent.markFull(origin) : parent.markMixed(origin);
        return full;
    });
    level1.compactContainer();
    level2.compactContainer();
}

template <class Keys>
Status BasicContainersSet<Keys>::combine(const BasicContainersSet& source)
{
    if (box() != source.box())
        return kInvalidArg;

    // Coarse to fine, so that nothing is copied only to be covered.
    for (std::size_t number = 0; number < source.level3.cells().size(); ++number) {
        // Equal boxes give a cell the same number and origin in both volumes.
        const Int3 origin = level3.originOf(number);
        source.level3.cells()[number].full.forEach(
            [&](Int3 position) { makeBlock2Full(Block3::childOrigin(origin, position)); });
    }
    for (std::uint32_t number = 0; number < source.level2.size(); ++number) {
        const Int3 origin = source.level2.originAt(number);
        source.level2[number].full.forEach([&](Int3 position) { makeLeafFull(Block2::childOrigin(origin, position)); });
    }
    // Here, as in every finished volume, a leaf exists exactly where its state is mixed. None of the source's leaves
    // is all set, so a leaf that becomes so was there before.
    for (std::uint32_t number = 0; number < source.level1.size(); ++number) {
        const Int3 origin = source.level1.originAt(number);
        // Level 3 is asked first, since a full Block2 has no block in level 2 and getLeafState
        // alone would call it empty.
        const BlockState state = getBlock2State(origin) == BlockState::Full ? BlockState::Full : getLeafState(origin);
        if (state == BlockState::Full)
            continue;
        Block1& leaf = state == BlockState::Mixed ? level1.findOrCreate(origin) : level1.create(origin);
        if ((leaf |= source.level1[number]).allSet())
            makeLeafFull(origin);
        else
            markLeafAndParentMixed(origin);
    }
    return kOk;
}

template <class Keys>
void BasicContainersSet<Keys>::markLeafAndParentMixed(Int3 voxel)
{
    level2.findOrCreate(voxel).markMixed(voxel);
    level3.at(voxel).markMixed(voxel);
}

template <class Keys>
void BasicContainersSet<Keys>::makeLeafFull(Int3 voxel)
{
    if (getBlock2State(voxel) == BlockState::Full)
        return;
    Block2& parent = level2.findOrCreate(voxel);
    // The old state tells whether there is a leaf to remove, so it is read before markFull
    // replaces it.
    if (parent.stateAt(voxel) == BlockState::Mixed)
        level1.remove(voxel);
    parent.markFull(voxel);
    if (parent.full.allSet())
        makeBlock2Full(voxel);
    else
        level3.at(voxel).markMixed(voxel);
}

template <class Keys>
void BasicContainersSet<Keys>::makeBlock2Full(Int3 voxel)
{
    if (const Block2* block = level2.find(voxel)) {
        const Int3 origin = blockOrigin<Block2>(voxel);
        // The mixed mask is the list of leaves to delete, so they go before the block that holds
        // it.
        block->mixed.forEach([&](Int3 position) { level1.remove(Block2::childOrigin(origin, position)); });
        level2.remove(voxel);
    }
    level3.at(voxel).markFull(voxel);
}

template class BasicContainersSet<SparseKeys>;
template class BasicContainersSet<DenseKeys>;

} // namespace kelvane
