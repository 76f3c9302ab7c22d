// The stages of a support job by themselves: the collision test, the search, the placement of points, the meshes and
// the fill.
#include "bench.h"

#include "kvcore/slicing/main/slicerimpl.h"
#include "kvcore/supports/find/emplacesupports.h"
#include "kvcore/supports/find/findunsupported.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/settings.h"
#include "kvcore/supports/shapes/freespace.h"
#include "kvcore/supports/shapes/voxelize.h"
#include "kvcore/supports/struct/supporttree.h"

#include "support/coretest.h"
#include "support/shapes.h"
#include "support/supportsparameters.h"
#include "support/volumes.h"

#include <string>

namespace kelvane::bench {
namespace {

constexpr int kSupports = 1000;

// A plate's worth of supports, 10 mm tall, as the default parameters make them at 40 x 40 x 20 voxels a millimetre.
std::vector<SegmentDesc> forestOfSupports()
{
    constexpr Float3 kBody{18, 18, 9};
    std::vector<SegmentDesc> segments;
    for (int support = 0; support < kSupports; ++support) {
        // 40 columns and 25 rows make up the 1,000 feet: x runs from -800 to 760 and y from -440
        // to 400. The divisions are on integers, so support 41 stands in column 1 of row 1, at
        // (-760, -405).
        const Float3 foot{float(support % 40 * 40 - 800), float(support / 40 * 35 - 440), 0};
        // Leans the support by a tenth of its height, so the tip at 199 is 19.9 to the side of its
        // foot.
        const auto at = [&](float z) { return foot + Float3{z / 10, 0, z}; };
        segments.push_back(SegmentDesc::halfEllipsoid(foot, {60, 60, 10}));
        // Eight capsules, from 10 to 170, where the cone takes over. With foot and cone each
        // support has exactly 10 segments, pushed one after another, which supportMeshes relies
        // on.
        for (float z = 10; z < 170; z += 20)
            segments.push_back(SegmentDesc::capsule(at(z + 20), at(z), kBody));
        segments.push_back(SegmentDesc::cone(at(170), at(199), kBody, 0.3f));
    }
    return segments;
}

} // namespace

KV_BENCHMARK(supportFreeSpace)
{
    ContainersSet slab = test::makeVolume({{-1024, -512, 0}, {1024, 512, 256}});
    // The underside at 203 is 4 above the tips at 199, and the slab reaches past the outermost
    // ones, so every cone ends close below it without touching.
    test::addBox(slab, {{-803, -443, 203}, {803, 443, 243}});

    const auto timeOf = [&](SegmentKind kind) {
        std::vector<SegmentDesc> segments = forestOfSupports();
        // Leaves 8,000 capsules or 1,000 cones, so each kind is timed alone.
        std::erase_if(segments, [kind](const SegmentDesc& segment) { return segment.kind != kind; });
        const double time = medianSeconds([&] {
            // all_of stops at the first collision, which would cut the measured work short;
            // throwing keeps such a time from being reported.
            if (!std::ranges::all_of(segments, [&](const SegmentDesc& each) { return rasterizeSegment(slab, each); }))
                throw std::runtime_error("A support runs into the slab");
        });
        // From seconds for all segments to microseconds for one: 0.008 s for 8,000 capsules is 1
        // us.
        return time / double(segments.size()) * 1e6;
    };
    report("a body segment in the open", timeOf(SegmentKind::Capsule), "us");
    report("a tip just under a slab", timeOf(SegmentKind::Cone), "us");
}

KV_BENCHMARK(supportAreas)
{
    test::ScopedEnvironment environment;
    CSlicerImpl slicer;
    slicer.settings = {.resolution = {40, 40, 20}, .mode = {1}};
    slicer.addMesh({test::modelMesh(test::sphere({0, 0, -27}, 10, 20000))});
    throwIfFailed(slicer.rasterize1({}, {}, CancelFlag()));
    throwIfFailed(slicer.fill1({}));

    // At 20 voxels a millimetre the plate at -800 is at -40 mm. The sphere's lowest point is at
    // -27 - 10 = -37 mm, so it hangs 3 mm above the plate.
    const SupportsSettings settings{.slicerMin = slicer.getMinCorner(),
                                    .slicerMax = slicer.getMaxCorner(),
                                    .plateZ = -800,
                                    .parameters = test::defaultSupportsParameters()};
    std::vector<UnsupportedArea> areas;
    const auto find = [&] { throwIfFailed(FindUnsupported::find(slicer.getContainers(), settings, areas)); };
    report("the areas of a lifted 20 mm sphere", medianSeconds(find), "s");
}

KV_BENCHMARK(supportPlacement)
{
    UnsupportedArea underside{.x1 = 1600, .y1 = 880};
    underside.mask.init(underside.x1, underside.y1);
    // Sets every bit, so the whole rectangle counts as unsupported.
    std::ranges::fill(underside.mask.words(), ~TileWord(0));

    SupportsSettings settings{.parameters = test::defaultSupportsParameters()};
    // Half the spacing asks for about four times the points. The number actually placed goes into
    // the label.
    for (const float spacing : {0.6f, 0.3f}) {
        settings.parameters.areaSpacing = settings.parameters.minPointDistance = spacing;
        std::vector<Float3> points;
        const double time = medianSeconds([&] { throwIfFailed(emplaceSupports(settings, {&underside, 1}, points)); });
        report(std::to_string(points.size()) + " points under a slab", time, "s");
    }
}

KV_BENCHMARK(supportMeshes)
{
    test::ScopedEnvironment environment;
    const SupportsSettings settings{.parameters = test::defaultSupportsParameters()};
    const std::vector<SegmentDesc> segments = forestOfSupports();
    std::vector<sSupportTree> trees(kSupports);
    // Deals the segments back out to their supports: with 10,000 of them, 0 to 9 go to tree 0, 10
    // to 19 to tree 1 and 9,999 to tree 999. This holds only while all supports have the same
    // number of segments.
    for (std::size_t index = 0; index < segments.size(); ++index)
        trees[index * kSupports / segments.size()].edges.push_back({segments[index]});

    // Dropping the meshes of the previous run is the untimed preparation; only the building is
    // measured.
    const double time = median([&] {
        for (sSupportTree& tree : trees)
            tree.mesh.reset();
        return seconds(
            [&] { parallelFor(kSupports, [&](std::size_t i) { throwIfFailed(meshBuild(trees[i], settings)); }); });
    });
    // The supports differ only in where they stand, so the first tree's count describes them all.
    report("1,000 supports of " + std::to_string(trees[0].mesh->triangleCount()) + " triangles", time, "s");
}

KV_BENCHMARK(supportFill)
{
    const std::vector<SegmentDesc> segments = forestOfSupports();
    // The factor scales x and y but not z, so factor 4 means a volume of 16 times the voxels.
    // Making that volume is part of the measured time.
    for (const int factor : {1, 4}) {
        const double time = medianSeconds([&] {
            ContainersSet volume =
                test::makeVolume({Int3{-1024, -512, 0} * factor, {1024 * factor, 512 * factor, 256}});
            voxelizeSegments(volume, segments, {float(factor), float(factor), 1});
        });
        report("1,000 supports at " + std::to_string(factor) + " voxels a pixel", time, "s");
    }
}

} // namespace kelvane::bench
