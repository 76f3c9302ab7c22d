/*
 * Plays the user who clicks, hovers and removes supports by hand on a job that starts without any.
 * The fixture places a shelf and runs the search, and its helpers turn a scene position into a
 * ray, pass it to the manual functions and then rebuild the meshes. Tests judge the outcome by the
 * meshes in scene millimetres, the stored anchors and the returned status. The host's `parameters`
 * and those inside the context are separate, and several tests depend on how they differ.
 */
#include "yard.h"

#include "kvcore/supports/file/loadpoints.h"
#include "kvcore/supports/file/savepoints.h"
#include "kvcore/supports/manual/manualsupports.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "support/memorystream.h"
#include "support/supportsjob.h"

#include <cstring>

namespace kelvane::test {
namespace {

// A plane (n, d) hides the points where n * p + d > 0. This one hides z > 400000 and so nothing in
// the scene, while (1, 0, 0, -5) hides x > 5.
constexpr Float4 kNoCut{0, 0, 1, -400000};

// A shelf whose underside lies 6 mm above the plate, turned and off centre, and no supports yet.
class ManualSupports : public CoreTest, public SupportsJob {
protected:
    ManualSupports()
    {
        parameters.voxelsPerMmX = parameters.voxelsPerMmY = 20;
        parameters.meshDetail = 1;
        parameters.calibrationGrid[4][0] = 0.52f;
        // The shelf is already in the scene, as member initialisers run before this body. The
        // search therefore sees it, and the job is made with the centre of the grid at 0.52.
        search();
    }

    std::uint32_t triangleFacing(Float3 normal) const
    {
        // Normals are compared exactly, which works because the box lies along the axes in its own
        // coordinates. If none matches, the result is the number of triangles, which is no valid
        // index.
        return std::uint32_t(
            std::ranges::find_if(solid,
                                 [&](const Triangle& t) { return normalize(faceNormal(t[0], t[1], t[2])) == normal; }) -
            solid.begin());
    }

    static Ray rayTo(Float3 target, Float3 direction)
    {
        return {target - normalize(direction) * 30, normalize(direction)};
    }
    // The ray is slanted, so it passes through (x, y) only at the height of the underside, z =
    // -34.
    static Ray fromBelow(float x, float y) { return rayTo({x, y, -34}, {0.3f, 0.1f, 1}); }

    Status click(float x, float y)
    {
        return remeshed(manualAddSupport(context, shelf, underside, parameters, fromBelow(x, y)));
    }
    Status hover(float x, float y)
    {
        return remeshed(previewManualSupport(context, shelf, underside, parameters, fromBelow(x, y)));
    }
    Status removeAt(const Ray& ray, Float4 cut = kNoCut, bool tipsOnly = false)
    {
        return remeshed(manualRemoveSupport(context, ray, cut, tipsOnly));
    }

    Status remeshed(Status result)
    {
        // The action has already run, as it is the argument. The meshes are rebuilt even after a
        // refusal, which must not leave anything that cannot be built.
        EXPECT_EQ(context.buildMeshesSingleCore(), kOk);
        return result;
    }

    static Float3 summit(const SupportMesh& mesh)
    {
        // The vertices within 0.1 mm of the top are those where the tip meets the model, and the
        // middle of their box stands for the point of contact.
        Box top;
        for (const VertexPositionNormal& vertex : mesh.vertices)
            if (vertex.position.z > mesh.bounds.max.z - 0.1f)
                top.add(vertex.position);
        return top.center();
    }

    // The order of these members matters: the shelf is made from the solid and its placement, and
    // the search for the underside goes through the solid.
    const Triangles solid = box({-6, -6, 0}, {6, 6, 1});
    const Matrix placement = rotation({0, 0, 1}, 30) * Matrix::translation({5, 2, -34});
    SceneNode& shelf = add(solid, placement);
    const std::uint32_t underside = triangleFacing({0, 0, -1});
};

TEST_F(ManualSupports, ClickPutsATipUnderTheCursorAndTiesItToTheModel)
{
    parameters.headLength = 0.2f;
    ASSERT_EQ(click(7, 1), kOk);

    // The top is expected 0.1 mm inside the shelf, whose underside is at -34. The tolerance of
    // 0.08 would not accept a tip that ends level with it.
    EXPECT_TRUE(near(summit(*context.meshes.at(0)), {7, 1, -33.9f}, 0.08f));
    EXPECT_FALSE(context.bounds.empty());
    const StoredSupportPoints stored = graph().collectForSaving();
    const ModelAnchor& anchor = stored.points.at(0).anchor;
    EXPECT_EQ(anchor.modelId, 1);
    EXPECT_EQ(anchor.kind, PointKind::Manual);
    EXPECT_TRUE(near(transformPoint(anchor.localPosition, placement), {7, 1, -34}));
    EXPECT_TRUE(near(anchor.localDirection, {0, 0, -1}));
    EXPECT_EQ(stored.settings.at(0).headLength, 0.2f);
}

TEST_F(ManualSupports, ClickKeepsTheWarpOfTheJobWhenTheHostsGridChanges)
{
    // The voxels were made with the job's grid, and the meshes go back through it.
    CalibrationGrid shifted = kIdentityGrid;
    for (Float2& point : shifted)
        point += Float2{0.01f, -0.01f};
    for (const CalibrationGrid& grid : {kIdentityGrid, shifted}) {
        SCOPED_TRACE(testing::Message() << "centre of the host's grid " << grid[4].x << ", " << grid[4].y);
        // Without a reset the builder made for the first grid would still be there for the second.
        context.resetBuilder();
        std::memcpy(parameters.calibrationGrid, grid.data(), sizeof grid);
        ASSERT_EQ(click(7, 1), kOk);
        // Under the cursor, but for the half voxel in x that the way into the voxels adds.
        const Float2 top = summit(*context.meshes.at(0)).xy();
        // Half a voxel is 0.025 mm, so x should be 6.975. A shift by a hundredth of the plate
        // would be far more than the tolerance, so the host's grid plainly takes no part in the
        // warp.
        EXPECT_LT(length(top - Float2{7 - 0.5f / 20, 1}), 0.01f) << top.x << ", " << top.y;
        EXPECT_TRUE(loadCalibrationGrid(context.builder->parameters().calibrationGrid) == grid);
    }
}

TEST_F(ManualSupports, ATipOnASlopeIsStoredInTheModelsOwnTermsAndGrowsAgainFromThem)
{
    // The same shelf again, tilted, so that its normal is neither vertical nor the same after a half turn.
    const Matrix tilted = rotation({1, 0, 0}, 20) * rotation({0, 0, 1}, 30) * Matrix::translation({-14, 0, -33});
    SceneNode& slope = add(solid, tilted);
    // The search in the constructor ran before this model was there.
    search();
    const Float3 normal = normalize(transformDirection({0, 0, -1}, tilted));
    // The target lies on the underside, z = 0 in the model. The ray runs nearly against the
    // outward normal and so arrives from below.
    const Ray ray = rayTo(transformPoint({1, 2, 0}, tilted), Float3{0.2f, 0, 0} - normal);
    ASSERT_EQ(remeshed(manualAddSupport(context, slope, underside, parameters, ray)), kOk);

    const StoredSupportPoints stored = graph().collectForSaving();
    ASSERT_EQ(stored.points.size(), 1u);
    EXPECT_TRUE(near(stored.points[0].anchor.localDirection, {0, 0, -1}));
    const auto tipOf = [&] {
        const auto& edges = graph().trees()[0].edges;
        return std::ranges::find(edges, EdgeRole::Tip, &sSupportsGraphEdge::role)->segment;
    };
    // tipOf() returns a copy, which stays valid when loading replaces the trees.
    const SegmentDesc clicked = tipOf();

    MemoryStream saved;
    ASSERT_EQ(savePoints(context, saved, ModelAnchor::kNoModel), kOk);
    MemoryStream file(saved.bytes);
    ASSERT_EQ(loadPoints(context, file, {}, {}), kOk);
    const SegmentDesc loaded = tipOf();
    EXPECT_TRUE(near(loaded.a, clicked.a, 0.01f));
    EXPECT_TRUE(near(loaded.b, clicked.b, 0.01f));
}

TEST_F(ManualSupports, RefusedClicksSayWhyAndChangeNothing)
{
    const Ray ray = fromBelow(7, 1);
    EXPECT_EQ(manualAddSupport(context, shelf, 12, parameters, ray), kFalse);
    // The ray runs level, parallel to the plane of the triangle, and never meets it.
    EXPECT_EQ(manualAddSupport(context, shelf, underside, parameters, {{0, 0, -35}, {1, 0, 0}}), kFalse);
    EXPECT_EQ(log.count("ModelMesh::pick() returned nothing"), 2);
    EXPECT_EQ(manualAddSupport(context, shelf, triangleFacing({1, 0, 0}), parameters, ray), kSurfaceTooSteep);
    // The plane of the underside is met, but far outside the shelf, so this fails later than the
    // picks above and with another status.
    EXPECT_EQ(click(30, 1), kFail);
    for (const CapturedLog::Line& line : log.lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;

    parameters.routeStep = 0;
    EXPECT_EQ(click(7, 1), kInvalidArg);
    // The step is no longer 0, so the next refusal has to come from the layers.
    parameters.routeStep = 2;
    parameters.layersPerVoxel = 2;
    EXPECT_EQ(click(7, 1), kInvalidArg);
    // Still 1, so neither the 0 nor the 2 of the refused clicks got into the builder.
    EXPECT_EQ(context.builder->parameters().routeStep, 1);
    EXPECT_TRUE(graph().trees().empty());
}

TEST_F(ManualSupports, NormalStaysSquareToAStretchedModel)
{
    const auto ramp = addModel(scene, {{Float3{0, 0, 0}, {0, 1, 0}, {1, 0, 1}}}, Matrix::scaling({1, 1, 3}));
    const SurfacePoint hit = pickPointOnTriangle(*ramp, 0, {{0.25f, 0.25f, -5}, {0, 0, 1}}).value();
    EXPECT_TRUE(near(hit.position, {0.25f, 0.25f, 0.75f}));
    // The triangle's own normal runs along (1, 0, -1). Stretched like a position it would be (1,
    // 0, -3), which is not square to the slope (1, 0, 3); dividing by the scale instead gives (1,
    // 0, -1/3), the direction of (3, 0, -1).
    EXPECT_TRUE(near(hit.normal, normalize(Float3{3, 0, -1})));
}

TEST_F(ManualSupports, PreviewIsOnlyShownAndLeavesNoTrace)
{
    ASSERT_EQ(click(2, 2), kOk);
    // The list holds shared pointers, so equality later on means the very same meshes and not just
    // equal ones.
    const SupportMeshList real = context.meshes;
    const Box bounds = context.bounds;

    const struct {
        float x;
        Status result;
        SupportKind kind;
    } hovers[] = {
        {8, kOk, SupportKind::Preview}, {30, kFail, SupportKind::FailedPreview}, {3, kOk, SupportKind::Preview}};
    for (const auto& c : hovers) {
        EXPECT_EQ(hover(c.x, 2), c.result);
        ASSERT_EQ(context.meshes.size(), 2u);
        EXPECT_EQ(context.meshes[0], real[0]);
        EXPECT_EQ(context.meshes[1]->supportKind, c.kind);
        EXPECT_TRUE(near(summit(*context.meshes[1]), {c.x, 2, -34}, 0.15f));

        // The preview is in the list at this moment, so bounds computed afresh must pass over it.
        context.recomputeBounds();
        EXPECT_EQ(context.bounds, bounds);
        EXPECT_EQ(graph().trees().size(), 1u);
        EXPECT_EQ(tipCount(), 1u);
    }

    removeSupportPreview(context);
    EXPECT_EQ(context.meshes, real);
    // Another build must neither bring the preview back nor replace the mesh of the real support.
    ASSERT_EQ(context.buildMeshesSingleCore(), kOk);
    EXPECT_EQ(context.meshes, real);
}

TEST_F(ManualSupports, RemovalTakesTheNearestVisibleLimbAndMeshesOnlyItsTreeAgain)
{
    ASSERT_TRUE(click(1, 2) == kOk && click(8, 2) == kOk);
    const SupportMeshList lone = context.meshes;
    // This tip joins the tree at x = 8, so only the second mesh is made anew.
    ASSERT_EQ(click(8, 3.5f), kOk);
    EXPECT_EQ(context.meshes[0], lone[0]);
    EXPECT_NE(context.meshes[1], lone[1]);

    const Ray throughJoiner = rayTo({8, 3.4f, -34.2f}, {1, 0, 0});
    // Coming from x = 38 towards smaller x, the ray meets the tree at 8 before the one at 1.
    const Ray throughBothBodies = rayTo({8, 2, -38}, {-1, 0, 0});
    EXPECT_EQ(removeAt(rayTo({4, 2, -38}, {0, 1, 0})), kFalse);
    // At z = -38 the ray passes through bodies alone, which do not count when only tips are shown.
    EXPECT_EQ(removeAt(throughBothBodies, kNoCut, true), kFalse);

    EXPECT_EQ(removeAt(throughJoiner, kNoCut, true), kOk);
    EXPECT_EQ(context.meshes[0], lone[0]);
    // The mesh was made again, so its vertices are compared and not its pointer.
    EXPECT_TRUE(context.meshes[1]->vertices == lone[1]->vertices);

    // The plane hides x > 5, and with it the nearer of the two.
    EXPECT_EQ(removeAt(throughBothBodies, {1, 0, 0, -5}), kOk);
    ASSERT_EQ(context.meshes.size(), 1u);
    EXPECT_GT(context.meshes[0]->bounds.min.x, 5);
    EXPECT_EQ(removeAt(throughBothBodies), kOk);
    EXPECT_TRUE(context.meshes.empty() && context.bounds.empty());
}

TEST_F(ManualSupports, RingsAndLatticeGoOnlyWhenTheyAreHit)
{
    const auto wall = [](SupportKind kind, float x) {
        auto mesh = std::make_shared<SupportMesh>(kind);
        for (const Triangle& triangle : box({x, 0, -40}, {x + 1, 4, -37}))
            appendFlatTriangle(*mesh, triangle);
        computeMeshBounds(*mesh);
        return mesh;
    };
    context.latticeMesh = wall(SupportKind::Lattice, 15);
    context.storeRingMeshes({wall(SupportKind::Ring, -3)}, {}, false);
    ASSERT_EQ(click(5, 2), kOk);

    // From x = -25 the ray meets the ring's wall at -3, the support at 5 and the lattice at 15.
    // Each removal takes the nearest that is left.
    const Ray ray = rayTo({5, 2, -38}, {1, 0, 0});
    EXPECT_EQ(removeAt(ray), kOk);
    EXPECT_TRUE(context.ringMeshes.empty() && tipCount() == 1 && context.latticeMesh);
    EXPECT_EQ(removeAt(ray), kOk);
    EXPECT_TRUE(tipCount() == 0 && context.latticeMesh);
    EXPECT_EQ(removeAt(ray), kOk);
    EXPECT_TRUE(!context.latticeMesh && context.bounds.empty());
}

} // namespace
} // namespace kelvane::test
