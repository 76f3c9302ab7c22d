/*
 * Compares layers drawn by Downsampler with a count of the voxels under every pixel. The fixture
 * fills `volume` through `solid`, and countedGrey asks `solid` again instead of the volume, so a
 * mistake in block storage cannot hide in both. Tests build a Downsampler for a mode over that
 * shared volume and draw into the reused `image`.
 */
#include "kvcore/slicing/downsample2/downsampler.h"

#include "support/coretest.h"
#include "support/images.h"
#include "support/volumes.h"

namespace kelvane::test {
namespace {

constexpr VoxelBox kBox = {{-512, 0, -128}, {512, 512, 0}};
constexpr VoxelBox kRegion = {{-80, 48, -72}, {48, 144, -24}};

// A whole Block2, whole leaves, and grain from thin to all but solid, across the border between two cells.
bool solid(Int3 p)
{
    if (VoxelBox{{-72, 56, -64}, {3, 131, -29}}.contains(p))
        return true;
    return kRegion.contains(p) && int(noise(p.x, p.y, p.z) % 128) <= (p.y - kRegion.origin.y) * 3 / 2;
}

int countedGrey(Int3 corner, Int3 factors)
{
    // The corner speaks for the whole block because the region's edges are multiples of 16 in x
    // and y and of 8 in z, the largest factors used.
    if (!kRegion.contains(corner))
        return 0;
    int count = 0;
    forEachVoxel({corner, corner + factors}, [&](Int3 p) { count += solid(p); });
    const int voxels = factors.x * factors.y * factors.z;
    // Half-filled blocks tell the scales apart: 32 of 64 voxels in one plane give 128, but 64 of
    // 128 in two planes give 127. The cap is for a full plane, where 64 * 256 / 64 is 256.
    return factors.z > 1 ? count * 255 / voxels : std::min(255, count * 256 / voxels);
}

class Downsampling : public CoreTest {
protected:
    Downsampling() { addVoxels(volume, kRegion, solid); }

    ContainersSet volume = makeVolume(kBox);
    std::unique_ptr<Downsampler> downsampler;
    Image8 image;
};

TEST_F(Downsampling, EveryModeMatchesADirectCountOfVoxels)
{
    ASSERT_EQ(volume.getBlock2State({-1, 64, -64}), BlockState::Full);
    const std::pair<std::uint8_t, Int3> modes[] = {{1, {1, 1, 1}},    {4, {4, 4, 1}},    {8, {8, 8, 1}},
                                                   {16, {16, 16, 1}}, {0x28, {8, 8, 2}}, {0x48, {8, 8, 4}},
                                                   {0x88, {8, 8, 8}}, {0x2F, {8, 8, 2}}};
    for (const auto& mode : modes) {
        const Int3 factors = mode.second;
        ASSERT_EQ(Downsampler::construct(volume, {mode.first}, downsampler), kOk);
        ASSERT_EQ(downsampler->layerCount(), 128 / factors.z);
        // Below the voxels, in every plane of a leaf, and in the full block.
        for (const int z : {-73, -72, -71, -70, -69, -60, -35, -30, -25}) {
            // For z = -73 and eight planes a layer this is 55 / 8 = 6, the last layer below the
            // voxels.
            const int layer = (z - kBox.origin.z) / factors.z;
            ASSERT_EQ(downsampler->getSingleLayer(layer, image), kOk);
            const auto expected = [&](int x, int y) {
                return countedGrey(kBox.origin + Int3{x, y, layer} * factors, factors);
            };
            EXPECT_EQ(image, makeImage((kBox.size() / factors).xy(), expected)) << +mode.first << " at " << z;
        }
    }
}

// The compressor leaves out the layers that are said to be empty, and those that hold voxels must never be among them.
TEST_F(Downsampling, TellsOfEmptyLayersOnlyWhereTheyDrawBlack)
{
    for (const std::uint8_t mode : {1, 4, 16, 0x48}) {
        ASSERT_EQ(Downsampler::construct(volume, {mode}, downsampler), kOk);
        int empty = 0;
        for (int layer = 0; layer < downsampler->layerCount(); ++layer) {
            ASSERT_EQ(downsampler->getSingleLayer(layer, image), kOk);
            if (downsampler->isLayerEmpty(layer)) {
                ++empty;
                EXPECT_TRUE(image.isEmpty()) << +mode << " at " << layer;
            }
        }
        // Otherwise a Downsampler that never reports an empty layer would pass.
        EXPECT_GT(empty, 0) << +mode;
    }
}

TEST_F(Downsampling, RefusesWhatItCannotDraw)
{
    ASSERT_EQ(Downsampler::construct(volume, {0x48}, downsampler), kOk);
    for (const std::uint8_t mode : {0, 2, 17, 31, 0x38, 0xF8})
        EXPECT_EQ(Downsampler::construct(volume, {mode}, downsampler), kInvalidArg) << +mode;

    for (const int layer : {-1, 32, INT32_MAX, INT32_MIN}) {
        // Layer 16 starts at z = -64 and holds voxels, so the black image below must come from the
        // refused call.
        ASSERT_EQ(downsampler->getSingleLayer(16, image), kOk);
        EXPECT_EQ(downsampler->getSingleLayer(layer, image), kBounds);
        EXPECT_EQ(image, blackImage({128, 64}));
    }

    // The downsampler for mode 0x48 is still in place after the refused constructions, and it sees
    // this change because it reads `volume` itself, not a copy.
    volume.level3.at({200, 300, -128}).markMixed({200, 300, -128});
    EXPECT_EQ(downsampler->getSingleLayer(0, image), kPointer) << "a mixed state without its block";
}

} // namespace
} // namespace kelvane::test
