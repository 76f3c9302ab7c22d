/*
 * Slices one leaning support beside a speck of a model and checks which voxels land in the tips,
 * in the supports as a whole and in the complete slice. The fixture keeps a supports context and
 * slicer settings, which a test changes before it calls slice; that runs the two model passes and
 * then fills in the supports. The last test takes the same support by two routes, from its
 * segments and from its mesh, and compares the voxels.
 */
#include "kvcore/slicing/blockstorage/supportscontainersset.h"
#include "kvcore/slicing/main/slicerimpl.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/supportscontext.h"

#include "support/coretest.h"
#include "support/shapes.h"
#include "support/supportsparameters.h"
#include "support/volumes.h"

namespace kelvane::test {
namespace {

constexpr Float3 kFoot{-410, 230, -800}, kKnee{-410, 230, -785}, kNeck{-400, 224, -777}, kHead{-396, 224, -768};

Branch leaningSupport()
{
    // The lowest capsule ends 4 above the foot's centre because its vertical radius is 4: -800 + 4
    // - 4 puts its underside exactly on the plate.
    return {{{SegmentDesc::cone(kNeck, kHead, {6, 6, 4}, 0.5f), EdgeRole::Tip},
             {SegmentDesc::capsule(kNeck, kKnee, {6, 6, 4}), EdgeRole::Body},
             {SegmentDesc::capsule(kKnee, kFoot + Float3{0, 0, 4}, {6, 6, 4}), EdgeRole::Body},
             {SegmentDesc::halfEllipsoid(kFoot, {12, 9, 4}), EdgeRole::Foot}}};
}

class SupportFill : public CoreTest {
protected:
    SupportFill()
    {
        supports.settings = {.plateZ = -800, .parameters = defaultSupportsParameters()};
        supports.settings.parameters.meshDetail = 0.03f;
        supports.resetBuilder();
        settings.resolution = {40, 40, 20};
        settings.mode = {1};
    }

    // Slices a speck of a model that stands beside the supports.
    std::unique_ptr<CSlicerImpl> slice(const SupportsContext& context, Status expected = kOk) const
    {
        auto slicer = std::make_unique<CSlicerImpl>();
        slicer->settings = settings;
        slicer->addMesh({modelMesh(box({-9, 5, -40}, {-8.9f, 5.1f, -39.9f}))});
        // The bounds come from the fixture, not from the context argument, so a context whose own
        // bounds were never computed can still be sliced here.
        EXPECT_EQ(slicer->rasterize1(supports.bounds, {}, CancelFlag()), kOk);
        EXPECT_EQ(slicer->fill1({}), kOk);
        EXPECT_EQ(slicer->fillSupports(context, {}), expected);
        return slicer;
    }

    void addTree()
    {
        supports.builder->graph().newTree(SupportKind::Tree, leaningSupport());
        supports.recomputeBounds();
    }

    SupportsContext supports;
    SlicerSettings settings;
};

TEST_F(SupportFill, SegmentModeDecidesWhatGoesWithTheTips)
{
    addTree();
    // The foot is probed 10 to the side: inside its radius of 12, but outside the body's 6, so a
    // hit there can only come from the foot.
    const Int3 tip = kHead.as<int>(), body = kKnee.as<int>(), foot = kFoot.as<int>() + Int3{10, 0, 0};
    // The model box times the resolution spans -360 to -356, 200 to 204 and -800 to -798; this is
    // its middle.
    const Int3 model{-358, 202, -799};

    for (const std::uint8_t mode : {0, 1, 2}) {
        settings.supportSegmentMode = mode;
        const auto slicer = slice(supports);
        const auto holds = [&](const ContainersSet& volume) {
            return std::array{isSolid(volume, tip), isSolid(volume, body), isSolid(volume, foot),
                              isSolid(volume, model)};
        };
        EXPECT_EQ(holds(slicer->getSupportsContainers()->tips), (std::array{true, mode == 1, false, false}));
        EXPECT_EQ(holds(slicer->getSupportsContainers()->all), (std::array{true, true, true, false}));
        EXPECT_EQ(holds(slicer->getContainers()), (std::array{true, true, true, true}));
    }
}

TEST_F(SupportFill, PreviewIsNeverSlicedAndNoBuilderMakesNothing)
{
    addTree();
    supports.resetBuilder();
    supports.builder->graph().setPreview(SupportKind::Preview, leaningSupport().edges);
    EXPECT_EQ(countSolid(slice(supports)->getSupportsContainers()->all), 0);

    EXPECT_EQ(slice(SupportsContext(), kFalse)->getSupportsContainers(), nullptr);
}

// The tree's mesh, sliced the way rings and the lattice are, must be the tree's own voxels and a thin skin.
TEST_F(SupportFill, MeshesLieWhereTheSegmentsDo)
{
    auto& grid = supports.settings.parameters.calibrationGrid;
    // The reference changes the supports' own settings, so the mesh is built with the same warp
    // that the slicer gets. This has to precede buildMeshesSingleCore.
    grid[4][0] = 0.56f, grid[4][1] = 0.45f, grid[6][0] = 0.02f;
    settings.calibrationGrid = loadCalibrationGrid(grid);
    addTree();
    ASSERT_EQ(supports.buildMeshesSingleCore(), kOk);

    SupportsContext asMesh;
    asMesh.settings = supports.settings;
    // The fresh builder has no tree, so the voxels of this context come from its meshes alone.
    asMesh.resetBuilder();

    const struct {
        std::uint8_t mode;
        double projectorScale;
    } cases[] = {{1, 1}, {4, 1}, {8, 1}, {16, 1}, {0x24, 1}, {0x48, 1}, {0x82, 1}, {1, 2}, {0x24, 4.0 / 3}};
    for (const auto [mode, scale] : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", projector scale " << scale);
        env.geometry.projectorWidth = roundToEven(1920 * scale);
        env.geometry.projectorHeight = roundToEven(1080 * scale);
        settings.resolution = {40 * scale, 40 * scale, 20};
        settings.mode = {mode};
        // Mode 4 sends the mesh through the lattice, the others through the rings, so both inputs
        // are covered.
        asMesh.ringMeshes = mode == 4 ? SupportMeshList{} : supports.meshes;
        asMesh.latticeMesh = mode == 4 ? supports.meshes[0] : nullptr;

        const auto segments = slice(supports)->getSupportsContainers();
        const auto mesh = slice(asMesh)->getSupportsContainers();
        const std::int64_t meshVoxels = countSolid(mesh->all);
        EXPECT_EQ(countSolid(mesh->tips), 0);
        EXPECT_GT(countSolid(segments->all), meshVoxels * 0.55);

        // This changes the mesh's volume, which is why its voxels were counted before. With 10000
        // of them, the segments must fill more than 5500 and may add at most 10.
        ASSERT_EQ(mesh->all.combine(segments->all), kOk);
        EXPECT_LE(countSolid(mesh->all), meshVoxels * 1.001);
    }
}

} // namespace
} // namespace kelvane::test
