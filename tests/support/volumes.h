// Voxel volumes made by hand, and read back one voxel at a time.
#pragma once

#include "kvcore/slicing/blockstorage/containersset.h"

namespace kelvane::test {

// Calls visit(position) for every step-th voxel of the box.
template <class Visit>
void forEachVoxel(const VoxelBox& box, const Visit& visit, Int3 step = Int3::all(1))
{
    for (int z = box.origin.z; z < box.end.z; z += step.z) {
        for (int y = box.origin.y; y < box.end.y; y += step.y) {
            for (int x = box.origin.x; x < box.end.x; x += step.x)
                visit(Int3{x, y, z});
        }
    }
}

// Sets bits of leaves and no states, as the rasteriser does.
template <class Keys, class Predicate>
void addLeafVoxels(BasicContainersSet<Keys>& volume, const VoxelBox& region, const Predicate& solid)
{
    forEachVoxel(region, [&](Int3 p) {
        if (solid(p))
            volume.level1.findOrCreate(p).set(Block1::positionOf(p));
    });
}

// Adds the voxels of `region` for which solid(position) holds, and leaves the volume finished.
template <class Keys, class Predicate>
void addVoxels(BasicContainersSet<Keys>& volume, const VoxelBox& region, const Predicate& solid)
{
    addLeafVoxels(volume, region, solid);
    volume.collapseFullBlocks();
}

// Adds a solid box leaf by leaf, so it may be large.
template <class Keys>
void addBox(BasicContainersSet<Keys>& volume, const VoxelBox& box)
{
    const auto addLeaf = [&](Int3 origin) {
        const VoxelBox part{max(origin, box.origin), min(origin + Block1::kSize, box.end)};
        if (part.size() == Block1::kSize)
            volume.level2.findOrCreate(origin).markFull(origin);
        else
            addLeafVoxels(volume, part, [](Int3) { return true; });
    };
    forEachVoxel(wholeBlocks<Block1>(box), addLeaf, Block1::kSize);
    volume.collapseFullBlocks();
}

// An empty volume of the whole cells around `region`.
template <class Keys = BlockKeys>
BasicContainersSet<Keys> makeVolume(const VoxelBox& region)
{
    BasicContainersSet<Keys> volume;
    throwIfFailed(volume.initSize(region));
    return volume;
}

template <class Keys = BlockKeys, class Predicate>
BasicContainersSet<Keys> makeVolume(const VoxelBox& region, const Predicate& solid)
{
    auto volume = makeVolume<Keys>(region);
    addVoxels(volume, region, solid);
    return volume;
}

// For a finished volume; nothing outside its box is solid.
template <class Keys>
bool isSolid(const BasicContainersSet<Keys>& volume, Int3 voxel)
{
    if (!volume.box().contains(voxel))
        return false;
    const LeafView leaf = volume.leafAt(voxel);
    return leaf.bits ? leaf.bits->test(Block1::positionOf(voxel)) : leaf.state == BlockState::Full;
}

template <int Depth>
std::int64_t countBits(const BitGrid<Depth>& grid)
{
    std::int64_t count = 0;
    for (const std::uint64_t plane : grid.planes)
        count += std::popcount(plane);
    return count;
}

// Counts every block of every level, so one that the states do not account for shows as a wrong count.
template <class Keys>
std::int64_t countSolid(const BasicContainersSet<Keys>& volume)
{
    std::int64_t count = 0;
    for (const Block3& cell : volume.level3.cells())
        count += countBits(cell.full) * 64 * 64 * 32;
    for (std::uint32_t number = 0; number < volume.level2.size(); ++number)
        count += countBits(volume.level2[number].full) * 8 * 8 * 8;
    for (std::uint32_t number = 0; number < volume.level1.size(); ++number)
        count += countBits<8>(volume.level1[number]);
    return count;
}

// Whether two finished volumes have the same blocks on every level.
template <class KeysA, class KeysB>
bool sameBlocks(const BasicContainersSet<KeysA>& a, const BasicContainersSet<KeysB>& b)
{
    const auto sameLevel = [](const auto& first, const auto& second) {
        for (std::uint32_t number = 0; number < first.size(); ++number) {
            const auto* other = second.find(first.originAt(number));
            if (!other || *other != first[number])
                return false;
        }
        return first.size() == second.size();
    };
    return a.box() == b.box() && std::ranges::equal(a.level3.cells(), b.level3.cells()) &&
           sameLevel(a.level2, b.level2) && sameLevel(a.level1, b.level1);
}

} // namespace kelvane::test
