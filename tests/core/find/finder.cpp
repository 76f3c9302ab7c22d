/*
 * Compares the search for unsupported areas with a slow version that works on sets of pixels, then
 * pins single cases with boxes whose areas can be counted by hand. The slow version sorts a
 * layer's pixels by what lies in the layer below and splits the rest into connected areas, in the
 * order in which the search has to report them. The fixture holds the volume, the settings and the
 * result, which the tests share with find(). The last test checks the dilation by disks on its
 * own.
 */
#include "kvcore/slicing/main/slicerimpl.h"
#include "kvcore/supports/find/findunsupported.h"
#include "kvcore/supports/find/morphology.h"
#include "kvcore/supports/settings.h"

#include "pixelsets.h"
#include "support/coretest.h"
#include "support/progresslog.h"
#include "support/shapes.h"
#include "support/supportsparameters.h"
#include "support/volumes.h"

#include <algorithm>
#include <random>

namespace kelvane::test {
namespace {

// Pixels are connected through their sides; two that touch only at a corner belong to different
// areas.
constexpr Int2 kSteps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

bool nearAny(const PixelSet& pixels, Int2 pixel, int radius)
{
    for (int y = -radius; y <= radius; ++y) {
        for (int x = -radius; x <= radius; ++x) {
            if (inDisk({x, y}, radius) && pixels.contains(pixel + Int2{x, y}))
                return true;
        }
    }
    // Matters for radius 0 alone, where inDisk() accepts nothing, not even the pixel itself.
    return pixels.contains(pixel);
}

// A flood fill from the seed. A pixel that is absent or already moved fails to erase, which ends
// the fill at the region's border and makes a seed outside the region harmless.
void moveRegion(PixelSet& from, Int2 seed, PixelSet& to)
{
    for (std::vector<Int2> open{seed}; !open.empty();) {
        const Int2 pixel = open.back();
        open.pop_back();
        if (from.erase(pixel) == 0)
            continue;
        to.insert(pixel);
        for (const Int2 step : kSteps)
            open.push_back(pixel + step);
    }
}

// A pixel farther than the reach from everything below is unsupported at once. One that overhangs
// within the reach goes into the band with its neighbours, and is held only if the band connects
// it to a pixel that has something directly below. An island close to a wall is therefore near
// enough, yet still unsupported.
std::vector<PixelSet> slowAreas(const PixelSet& layer, const PixelSet& below, int reach)
{
    PixelSet unsupported, band, held;
    for (const Int2 pixel : layer) {
        if (!nearAny(below, pixel, reach)) {
            unsupported.insert(pixel);
        } else if (!below.contains(pixel)) {
            band.insert(pixel);
            for (const Int2 step : kSteps) {
                // The neighbours bring in the directly supported pixels at the edge, without which
                // no region of the band could be held.
                if (layer.contains(pixel + step))
                    band.insert(pixel + step);
            }
        }
    }
    for (const Int2 pixel : below)
        moveRegion(band, pixel, held);
    // What is left of the band had no connection to a supported pixel.
    unsupported.merge(band);

    std::vector<PixelSet> areas;
    // The seed is the first pixel in tile order, so the areas come out sorted by their first
    // pixels. The comparison below relies on that order.
    while (!unsupported.empty())
        moveRegion(unsupported, *unsupported.begin(), areas.emplace_back());
    return areas;
}

class Finder : public CoreTest {
protected:
    // The layers from `fromZ` up to `toZ` are those that the slicer would report.
    Status find(int fromZ, int toZ)
    {
        // The slicer's corners count from the volume's own corner: z = -100 becomes 28 in a volume
        // that starts at -128.
        settings.slicerMin.z = fromZ - volume.box().origin.z;
        settings.slicerMax.z = toZ - volume.box().origin.z;
        return FindUnsupported::find(volume, settings, areas);
    }

    PixelSet pixelsOfArea(const UnsupportedArea& area) const
    {
        return pixelsOf(area.mask, volume.box().origin.xy() + Int2{area.x0, area.y0});
    }

    ContainersSet volume = makeVolume({{-512, 0, -128}, {512, 512, 128}});
    SupportsSettings settings{.plateZ = -100, .parameters = defaultSupportsParameters()};
    std::vector<UnsupportedArea> areas;
};

TEST_F(Finder, MatchesTheRuleAppliedPixelByPixel)
{
    // Leaning columns and specks, against the volume's border and across tiles, blocks and runs of layers.
    const VoxelBox region{{-21, 0, -11}, {19, 30, 24}};
    std::mt19937 random(3);
    addVoxels(volume, region, [&](Int3 p) {
        return square(p.x - p.z / 2) + square(p.y - 4) < 50 || square(p.x + 3 * p.z - 9) + square(p.y - 20) < 40 ||
               (p.z % 9 == 4 && p.x < 0) || random() % 40 == 0;
    });
    const auto layerAt = [&](int z) {
        PixelSet layer;
        forEachVoxel({{region.origin.x, 0, z}, {region.end.x, region.end.y, z + 1}}, [&](Int3 p) {
            if (isSolid(volume, p))
                layer.insert(p.xy());
        });
        return layer;
    };

    for (const auto& [reach, threadCount] : {std::pair(0, 2), {1, 1}, {3, 5}}) {
        const ScopedThreadCount threads(threadCount);
        // Half a voxel less than the whole reach, such as 2.5 / 40 for 3, so the search has to
        // round up to agree with the slow version. Reach 0 is asked for with a negative value.
        settings.parameters.overhangReach = (float(reach) - 0.5f) / 40;
        ASSERT_EQ(find(region.origin.z, region.end.z), kOk);

        auto area = areas.begin();
        for (int z = region.origin.z; z < region.end.z; ++z) {
            // The lowest layer is compared with an empty one, as no voxel was added below the
            // region.
            for (const PixelSet& expected : slowAreas(layerAt(z), layerAt(z - 1), reach)) {
                ASSERT_NE(area, areas.end());
                ASSERT_EQ(area->layer, z - settings.plateZ) << "reach " << reach;
                ASSERT_TRUE(pixelsOfArea(*area++) == expected) << "reach " << reach << ", z " << z;
            }
        }
        // The loop above finds missing and differing areas; this finds surplus ones.
        EXPECT_EQ(area, areas.end());
    }
}

TEST_F(Finder, IslandBesideAWallIsUnsupportedAndALedgeIsNot)
{
    addBox(volume, {{0, 10, -100}, {10, 40, -80}});
    // The ledge touches the wall, which ends at x = 10. The next box starts at 11, and that gap of
    // one voxel makes it an island.
    addBox(volume, {{10, 10, -90}, {13, 20, -80}});
    addBox(volume, {{11, 25, -90}, {13, 30, -80}});

    ASSERT_EQ(find(-100, -80), kOk);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].layer, 10);
    // The bounds are those of whole tiles of 8 pixels: x from 11 to 13 lies at 523 to 525 in the
    // volume, hence 520 to 528.
    EXPECT_EQ(std::tuple(areas[0].x0, areas[0].y0, areas[0].x1, areas[0].y1), std::tuple(520, 24, 528, 32));
    EXPECT_EQ(pixelsOfArea(areas[0]).size(), 10u);
}

TEST_F(Finder, FullBlocksAreReadLikeLeaves)
{
    // The 11 columns before x = 0 fill a block only partly, while the box covers aligned ones from
    // 0 on. Both kinds have to join in one area of 75 by 64 pixels.
    addBox(volume, {{-11, 64, 0}, {64, 128, 32}});
    ASSERT_EQ(find(0, 32), kOk);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(pixelsOfArea(areas[0]).size(), 75u * 64);
}

TEST_F(Finder, ModelOnThePlateNeedsNothingWhereverThePlateLies)
{
    // Ten heights in a row put the plate at every position within a batch of 8 layers.
    for (settings.plateZ = -34; settings.plateZ < -24; ++settings.plateZ) {
        volume = makeVolume(volume.box());
        addBox(volume, {{-5, 60, settings.plateZ}, {20, 70, 0}});
        // A leftover area, which the search has to clear even when it finds nothing.
        areas.resize(1);
        EXPECT_EQ(find(settings.plateZ, 0), kFalse) << settings.plateZ;
        EXPECT_TRUE(areas.empty());
    }
}

// An underside halfway between two layers fills both, while the slicer's corner names the even one.
TEST_F(Finder, FloatingUndersideIsFoundAtEveryHeight)
{
    for (float z = -1.5f; z <= 2; z += 0.25f) {
        SCOPED_TRACE(z);
        CSlicerImpl slicer;
        slicer.settings = {.resolution = {16, 16, 16}, .mode = {1}};
        slicer.addMesh({modelMesh(box({1, 1, z / 16}, {2, 3, 1}))});
        ASSERT_EQ(slicer.rasterize1({}, {}, CancelFlag()), kOk);
        ASSERT_EQ(slicer.fill1({}), kOk);
        settings.slicerMin = slicer.getMinCorner();
        settings.slicerMax = slicer.getMaxCorner();

        ASSERT_EQ(FindUnsupported::find(slicer.getContainers(), settings, areas), kOk);
        ASSERT_EQ(areas.size(), 1u);
        // A half goes to the lower layer: 1.5 gives 1 and 1.75 gives 2.
        EXPECT_EQ(areas[0].layer, int(std::ceil(z - 0.5f)) - settings.plateZ);
        EXPECT_GE(pixelsOf(areas[0].mask).size(), 17u * 33);
    }
}

// The walk meets the boxes from the lowest x on; the middle one has lost its leaf.
TEST_F(Finder, AMissingLeafEndsTheReadingOfItsBatchAndTheSearchGoesOn)
{
    for (const int x : {-100, 0, 100})
        addBox(volume, {{x, 0, 3}, {x + 5, 5, 6}});
    addBox(volume, {{0, 0, 20}, {5, 5, 22}});
    volume.level1.remove({0, 0, 3});

    ASSERT_EQ(find(3, 22), kOk);
    ASSERT_EQ(areas.size(), 2u);
    // The box at x = 100 is lost with the rest of its batch, while the one at z = 20 is in a later
    // batch. The first starts at 512 - 100 = 412, in the tile from 408.
    EXPECT_EQ(std::tuple(areas[0].layer, areas[0].x0), std::tuple(3 - settings.plateZ, 512 - 104));
    EXPECT_EQ(std::tuple(areas[1].layer, areas[1].x0), std::tuple(20 - settings.plateZ, 512));
    EXPECT_EQ(log.failures(), (std::vector<std::string>{"mixedBlock2", "enumBlocksInLayer"}));
}

TEST_F(Finder, ProgressIsToldAfterEachBatch)
{
    addBox(volume, {{0, 0, 3}, {5, 5, 40}});
    settings.slicerMin.z = 3 - volume.box().origin.z;
    settings.slicerMax.z = 40 - volume.box().origin.z;
    const ProgressLog progress;
    ProgressReporter reporter(ProgressLog::callback);
    ASSERT_EQ(FindUnsupported::find(volume, settings, areas, {&reporter, 0.5, 0.25}), kOk);

    // The layers from 2 up to 40: the first batch ends at 8, the whole ones start at 8, 16, 24 and 32.
    std::vector<double> allowed{0.5 + 0.25 * 6 / 38};
    // Start 8 repeats the fraction of the first batch, 6 / 38. The duplicate is needed, since
    // includes() counts equal values and that fraction may be told twice.
    for (const int start : {8, 16, 24, 32})
        allowed.push_back(0.5 + 0.25 * (start - 2) / 38);
    allowed.push_back(0.75);
    ASSERT_FALSE(progress.fractions.empty());
    EXPECT_EQ(progress.fractions.front(), allowed.front());
    EXPECT_TRUE(std::ranges::includes(allowed, progress.fractions)) << ::testing::PrintToString(progress.fractions);
}

TEST(Morphology, DilationIsTheUnionOfDisks)
{
    std::mt19937 random(5);
    const BitArray2 source = makeRaster(
        {64, 48}, [&](Int2 p) { return random() % 500 == 0 || (p.x > 40 && p.y < p.x - 35 && random() % 8 != 0); });
    const PixelSet pixels = pixelsOf(source);

    for (const float radius : {-1.0f, 0.0f, 0.1f, 2.1f, 11.0f, 1e30f}) {
        // Clamped before the conversion, as 1e30 does not fit an int. A radius of 100 already
        // covers the whole raster from any pixel, its diagonal being below 80.
        const int whole = int(std::ceil(std::clamp(radius, 0.0f, 100.0f)));
        const BitArray2 expected = makeRaster({64, 48}, [&](Int2 p) {
            return source.test(p) || std::ranges::any_of(pixels, [&](Int2 q) { return inDisk(p - q, whole); });
        });
        BitArray2 dilated;
        dilateByDisk(dilated, source, DiskKernel(radius));
        EXPECT_TRUE(dilated == expected) << radius;
    }
}

} // namespace
} // namespace kelvane::test
