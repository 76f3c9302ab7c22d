/*
 * Writes a voxel volume to a folder as one palettized PNG per z layer. Both writeBits functions
 * supply a box and a way to look up the leaf at a voxel, and writeSlabs does the rest: it goes up
 * through the box one leaf height at a time, draws the leaves of that slab into a set of images
 * and saves these in parallel before it reuses them.
 */
#include "kvcore/slicing/save/savebits.h"

#include "kvcore/image/pngcodec.h"
#include "kvcore/utils/parallel.h"
#include "kvcore/utils/text.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace kelvane {
namespace {

constexpr int kSlabLayers = Block1::kSize.z;
constexpr std::uint8_t kWhite = 2;
constexpr Block1 kSolidLeaf{VoxelMask::all()};

using Slab = std::array<Image8, kSlabLayers>;

// The leaf that starts at a voxel; null for an empty one.
using LeafSource = FunctionRef<const Block1*(Int3 origin)>;

void writeBlockBitsAsBytes(Slab& slab, const Block1& leaf, Int2 at)
{
    leaf.forEach([&](Int3 voxel) { slab[voxel.z].row(at.y + voxel.y)[at.x + voxel.x] = kWhite; });
}

Status saveLayers(const Slab& slab, const Path& folder, int firstLayer)
{
    // Each task writes a result of its own, so no lock is needed, and the failure of the lowest
    // layer is the one returned.
    std::array<Status, kSlabLayers> results;
    parallelFor(slab.size(), [&](std::size_t index) {
        const std::string name = formatString("%04i.png", firstLayer + int(index));
        results[index] = writePalettized(appendPath(folder, name), slab[index]);
    });
    for (const Status result : results)
        KV_CHECK(result);
    return kOk;
}

// The walk steps from the box's origin by whole leaves, so the origin has to be the corner of a
// leaf.
Status writeSlabs(const VoxelBox& box, LeafSource leafAt, int originZ, const Path& folder)
{
    const KeepWorkers workers;
    Slab slab;
    for (int z = box.origin.z; z < box.end.z; z += kSlabLayers) {
        // Only set voxels are drawn, so the images are created anew for each slab.
        for (Image8& image : slab)
            KV_CHECK_AS("writeBits", image.create(box.size().xy()));
        for (int y = box.origin.y; y < box.end.y; y += Block1::kSize.y) {
            for (int x = box.origin.x; x < box.end.x; x += Block1::kSize.x) {
                if (const Block1* leaf = leafAt({x, y, z}))
                    writeBlockBitsAsBytes(slab, *leaf, Int2{x, y} - box.origin.xy());
            }
        }
        // Files are numbered from originZ and not from the box: if originZ is 0 and the lowest
        // leaf starts at z = 16, the first file is 0016.png.
        KV_CHECK_AS("writeBits", saveLayers(slab, folder, z - originZ));
    }
    return kOk;
}

} // namespace

Status writeBits(const BitsContainer& leaves, int originZ, const Path& folder)
{
    // Both are origins of leaves, so the box ends one leaf beyond `most`: origins at x = 8 and x =
    // 24 span 24 + 8 - 8 = 24 voxels.
    Int3 least = Int3::all(INT32_MAX), most = Int3::all(INT32_MIN);
    for (std::uint32_t number = 0; number < leaves.size(); ++number) {
        least = min(least, leaves.originAt(number));
        most = max(most, leaves.originAt(number));
    }
    // Without leaves the corners stay apart as they started, and the volume is none.
    const Int3 size = leaves.size() == 0 ? Int3{} : most + Block1::kSize - least;
    std::printf("writeBits - cropping:\n\t{ %i %i %i } - { %i %i %i }\n\tTotal volume { %i x %i x %i }\n", least.x,
                least.y, least.z, most.x, most.y, most.z, size.x, size.y, size.z);
    if (leaves.size() == 0)
        return kOk;

    const auto leafAt = [&](Int3 origin) { return leaves.find(origin); };
    return writeSlabs({least, most + Block1::kSize}, leafAt, originZ, folder);
}

Status writeBits(const ContainersSet& volume, const Path& folder)
{
    // A full leaf is answered with the shared solid block, so that writeSlabs draws it like one
    // with bits.
    const auto leafAt = [&](Int3 origin) {
        const LeafView leaf = volume.level3.cells().empty() ? LeafView{} : volume.leafAt(origin);
        return leaf.state == BlockState::Full ? &kSolidLeaf : leaf.bits;
    };
    return writeSlabs(volume.box(), leafAt, volume.box().origin.z, folder);
}

} // namespace kelvane
