/*
 * Checks a supports job from the search for points through growth to meshes, bounds and scene
 * colours, on models a few millimetres in size. Some tests add models, run search() and grow() or
 * generate(), and then read what the shared context, its graph and its log hold. Others skip
 * growth and put hand-made meshes into the context, where only kind, tag, bounds and order count.
 * Models are placed in millimetres, while segments and the context's bounds are in voxels.
 */
#include "yard.h"

#include "kvcore/mesh/gpubuffer.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "support/supportsjob.h"

#include <gmock/gmock.h>

namespace kelvane::test {
namespace {

using ::testing::ElementsAre;

class Context : public CoreTest, public SupportsJob {
protected:
    Context()
    {
        // At 20 voxels per millimetre the plate, at z = -40 mm in the scene, lies at -800 in the
        // voxels, and the underside of a shelf 9 mm up at -620.
        parameters.voxelsPerMmX = parameters.voxelsPerMmY = 20;
        parameters.meshDetail = 1;
    }

    // A ball at the plate's edge, and a shelf that hangs partly over a block.
    void addAwkwardModels()
    {
        // The ball reaches x = 23.5 on a plate that ends at 24. The block stands under the middle
        // of the shelf, so supports from there must find a way round it to the plate.
        add(sphere({20.5f, 9, 7}, 3, 500));
        add(box({-9, -5, 9}, {-1, -1, 9.5f}));
        add(box({-6, -4, 0}, {-4, -2, 3}));
        parameters.calibrationGrid[4][0] = 0.52f;
        parameters.calibrationGrid[8][1] = 0.98f;
    }

    // No vertices are added. With the default bounds the mesh adds nothing to the bounds of the
    // context.
    static std::shared_ptr<SupportMesh> mesh(SupportKind kind, const Box& bounds = {}, int contourTag = -1)
    {
        auto made = std::make_shared<SupportMesh>(kind);
        made->bounds = bounds;
        made->contourTag = contourTag;
        return made;
    }

    // Looks along the axes from many points of the segment's own axis, a voxel short of its surface.
    bool touchesModel(const SegmentDesc& segment, float upTo)
    {
        // Steps of 1/16 are exact in a float, so an upTo of 1 does reach the segment's end, 0.8
        // stops at 12/16 = 0.75, and 0 looks around the start alone.
        for (float t = 0; t <= upTo; t += 1.0f / 16) {
            const Float3 centre = segment.a + (segment.b - segment.a) * t;
            // The radii go linearly from full size at a to endRatio() times that at b: with a
            // ratio of 0.5, the middle has 0.75 of them.
            const Float3 reach = segment.radii * (1 + (segment.endRatio() - 1) * t) - Float3::all(1);
            for (const Float3 axis : {Float3{}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}})
                if (solidAt(centre + axis * reach))
                    return true;
        }
        return false;
    }

    bool solidAt(Float3 p) { return isSolid(context.containers, {roundAway(p.x), roundAway(p.y), roundAway(p.z)}); }

    // The negated z of the unit vector is the cosine of the angle to straight down: a step of (3,
    // 0, -4) gives 0.8, about 36.9 degrees, and a level one gives 90.
    static double degreesFromDown(Float3 from, Float3 to) { return std::acos(-normalize(to - from).z) / toRadians(1); }
};

TEST_F(Context, EverySupportLeadsFromAModelToThePlateThroughFreeSpace)
{
    addAwkwardModels();
    search();
    ASSERT_EQ(grow(), kOk);
    EXPECT_FALSE(log.contains("weren't mapped"));
    EXPECT_GT(tipCount(), 15u);
    // Fewer trees than half the tips means that more than two tips share a tree on average, so
    // branches did join.
    EXPECT_LT(graph().trees().size(), tipCount() / 2);

    for (const sSupportTree& tree : graph().trees()) {
        for (const sSupportTip& tip : tree.tips) {
            EXPECT_TRUE(solidAt(tip.headEnd + Float3{0, 0, 1.5f}));
            // The end a of this edge is the lower one, where the first body edge has to begin.
            // Looking up to 0.8 leaves out the last quarter towards b.
            const sSupportsGraphEdge* edge = &tree.edges[tip.edge + 2];
            EXPECT_FALSE(touchesModel(edge->segment, 0.8f));
            EXPECT_LE(degreesFromDown(tip.headEnd, edge->segment.a), 50.01);

            Float3 reached = edge->segment.a;
            // Following `below` leads down edge by edge. Each body edge must start exactly where
            // the one above it ended, which `reached` carries along, and the first edge that is
            // not a body has to be the foot.
            for (edge = &tree.edges[edge->below]; edge->role == EdgeRole::Body; edge = &tree.edges[edge->below]) {
                EXPECT_EQ(edge->segment.a, reached);
                EXPECT_FALSE(touchesModel(edge->segment, 1));
                EXPECT_LE(degreesFromDown(reached, edge->segment.b), 35.01);
                reached = edge->segment.b;
            }
            EXPECT_EQ(edge->role, EdgeRole::Foot);
            EXPECT_EQ(edge->segment.a.z, -800);
            EXPECT_LT(length(reached - edge->segment.a), 0.6f * 20);
            EXPECT_FALSE(touchesModel(edge->segment, 0));
        }
    }
    const Box area{{-24 * 20, -13.5f * 20, -802}, {24 * 20, 13.5f * 20, -800 + 9.2f * 20}};
    Box both = area;
    // The area stays as it was only if the bounds lie inside it or are empty, and the check of
    // max.x rules out the latter.
    both.add(context.bounds);
    EXPECT_EQ(both, area);
    // The ball at x = 20.5 takes the bounds past 400 voxels on the positive side. After a half
    // turn the shelf would reach furthest there, to 9 mm or 180 voxels.
    EXPECT_GT(context.bounds.max.x, 20 * 20) << "the bounds are not turned";

    for (const sStoredSupportPoint& point : graph().collectForSaving().points) {
        // Anchors are in the model's own millimetres. Model 1 is the ball, so its points lie 3
        // from the centre; the others must lie at the shelf's height of 9, which also shows that
        // no tip went to the block.
        const Float3 local = point.anchor.localPosition;
        EXPECT_NEAR(point.anchor.modelId == 1 ? length(local - Float3{20.5f, 9, 7}) - 3 : local.z - 9, 0, 0.11f);
    }
}

TEST_F(Context, SupportsDoNotDependOnTheThreadCount)
{
    addAwkwardModels();
    const auto verticesWith = [&](int threads) {
        const ScopedThreadCount count(threads);
        generate();
        // The vertices are copied out, so the second run cannot touch what the first one made.
        std::vector<std::vector<VertexPositionNormal>> vertices;
        for (const auto& each : context.meshes)
            vertices.push_back(each->vertices);
        return vertices;
    };
    // A plain == inside EXPECT_TRUE keeps a failure from printing the vertices.
    EXPECT_TRUE(verticesWith(1) == verticesWith(5));
}

TEST_F(Context, PointsThatAreExcludedTooLowOrOnNoModelAreNotBuilt)
{
    add(box({0, 0, 4}, {1, 1, 5}));
    add(box({5, 0, 3}, {6, 1, 4}));
    generate();
    const SupportMeshList old = context.meshes;
    ASSERT_EQ(tipCount(), 2u);
    EXPECT_EQ(graph().collectForSaving().points[0].anchor.modelId, 2) << "the lowest comes first";

    context.excludedModels.set(1);
    ASSERT_EQ(grow(), kOk);
    EXPECT_EQ(tipCount(), 1u);

    // With model 1 excluded, only the box at 3 mm is left, and 3 is below 3.5, so no point
    // remains. That is not a failure to map, as the log shows.
    context.settings.parameters.minPointHeight = 3.5f;
    EXPECT_EQ(grow(), kNoSupportPoints);
    EXPECT_TRUE(log.hasFailure("generateStructures"));
    EXPECT_FALSE(log.contains("weren't mapped"));

    // These lie 100 and 76 voxels above the plate, 5 and 3.8 mm. Both clear the limit of 3.5, so
    // it is the mapping that drops them.
    context.inputPoints = {{100, 100, -700}, {-10, -10, -724}};
    EXPECT_EQ(context.generateStructures({}), kNoSupportPoints);
    EXPECT_TRUE(log.contains("2 support points weren't mapped to models."));
    EXPECT_EQ(context.meshes, old);
}

TEST_F(Context, MeshBuildsStopAtTheFirstFailureAndCanBeRepeated)
{
    add(box({0, 0, 4}, {1, 1, 5}));
    add(box({9, 0, 4}, {10, 1, 5}));
    search();
    ASSERT_EQ(grow(), kOk);
    context.storeRingMeshes({mesh(SupportKind::Ring)}, {}, false);

    // The factory stays in force until it is set back with nullptr, without which the last build
    // would fail too.
    setGpuBufferFactory([](VisualElement&) { return kOutOfMemory; });
    EXPECT_EQ(context.buildMeshesOmp({}), kOutOfMemory);
    EXPECT_EQ(context.buildMeshesSingleCore(), kOutOfMemory);
    setGpuBufferFactory(nullptr);
    // Two trees wait for their meshes, yet a single line is logged, since the build gives up at
    // the first failure.
    EXPECT_EQ(log.count("buildMeshesOmp ("), 1);
    EXPECT_TRUE(context.meshes.empty());

    EXPECT_EQ(context.buildMeshesSingleCore(), kOk);
    EXPECT_THAT(context.meshes, ElementsAre(graph().trees()[0].mesh, graph().trees()[1].mesh, context.ringMeshes[0]));
}

TEST_F(Context, NewRingsReplaceThoseOfTheirModelWhetherSavedOrNot)
{
    context.settings.parameters = parameters;
    // Two layers per voxel halve the vertical scale to 10 per millimetre: z = -40 becomes -400,
    // while x = 1 still becomes 20.
    context.settings.parameters.layersPerVoxel = 2;
    const auto tree = mesh(SupportKind::Tree);
    const auto other = mesh(SupportKind::Ring, {{1, 2, -40}, {3, 4, -38}});
    const auto last = mesh(SupportKind::Ring);
    context.meshes = {tree};

    context.storeRingMeshes({mesh(SupportKind::Ring, {}, 1)}, {}, false);
    context.replaceModelRings(2, {other}, {});
    // These wide bounds must vanish with their ring. The tree and `last` have empty ones, so in
    // the end those of `other` alone count.
    context.replaceModelRings(1, {mesh(SupportKind::Ring, {{-9, -9, -40}, {9, 9, -30}})}, {});
    context.replaceModelRings(1, {last}, {});

    EXPECT_THAT(context.meshes, ElementsAre(tree, other, last));
    EXPECT_TRUE(near(context.bounds.min, {20, 40, -400}));
    EXPECT_TRUE(near(context.bounds.max, {60, 80, -380}));
}

TEST_F(Context, RingAndLatticeBoundsAreWarpedWhereTheyLieInTheVoxels)
{
    // Each grid moves the fractions (u, v) of the plate to (u + shear (v - 1/2) + shift.x, v + shift.y), which a
    // quadratic patch reproduces exactly. The calibration works in the voxels' frame, the scene turned half a turn, so
    // seen from the scene a shift goes the other way while a shear stays as it is.
    const struct {
        Float2 shift;
        float shear;
    } grids[] = {{{0.01f, 0}, 0}, {{0, -0.02f}, 0}, {{-0.01f, 0.015f}, 0.05f}};
    const Box scene{{-9, 2, -40}, {3, 6, -37}};
    const Double2 plate = env.buildSize().xy();
    const Double3 scale = voxelsPerMm(parameters);

    for (const auto& [shift, shear] : grids) {
        for (const SupportKind kind : {SupportKind::Ring, SupportKind::Lattice}) {
            SCOPED_TRACE(testing::Message() << shift.x << ", " << shift.y << ", " << shear << ", kind " << int(kind));
            context.settings.parameters = parameters;
            for (std::size_t i = 0; i < 9; ++i) {
                const Float2 point = kIdentityGrid[i];
                // The third grid takes a point at (1, 1) to 1 + 0.05 * 0.5 - 0.01 = 1.015 in u and
                // 1 + 0.015 = 1.015 in v.
                context.settings.parameters.calibrationGrid[i][0] = point.x + shear * (point.y - 0.5f) + shift.x;
                context.settings.parameters.calibrationGrid[i][1] = point.y + shift.y;
            }
            // All six passes share one context, so what the pass before left must go, or its box
            // would count as well.
            context.latticeMesh.reset();
            if (kind == SupportKind::Ring) {
                context.storeRingMeshes({mesh(kind, scene)}, {}, false);
            } else {
                context.storeRingMeshes({}, {}, false);
                context.latticeMesh = mesh(kind, scene);
                // Assigning the field leaves the bounds as they were, whereas storeRingMeshes()
                // has to bring them up to date itself.
                context.recomputeBounds();
            }

            Box expected;
            // Under a shear x depends on y, so two opposite corners would not give the bounds.
            for (int corner = 0; corner < 8; ++corner) {
                const Double3 p = scene.corner(corner).as<double>();
                const double x = p.x + shear * p.y * plate.x / plate.y - shift.x * plate.x;
                expected.add((Double3{x, p.y - shift.y * plate.y, p.z} * scale).as<float>());
            }
            EXPECT_TRUE(near(context.bounds.min, expected.min, 0.01f));
            EXPECT_TRUE(near(context.bounds.max, expected.max, 0.01f));
        }
    }
}

TEST_F(Context, SceneShowsEachMeshOnceInTheColourOfItsKind)
{
    env.colors.supports.diffuse = 1;
    env.colors.tipsOnly.diffuse = 2;
    env.colors.preview.diffuse = 3;
    env.colors.fail.diffuse = 4;
    add(box({0, 0, 0}, {1, 1, 1}));
    context.meshes = {mesh(SupportKind::Pillar), mesh(SupportKind::Preview), mesh(SupportKind::FailedPreview)};
    context.latticeMesh = mesh(SupportKind::Lattice);

    const auto coloursWith = [&](bool tipsOnly) {
        context.addMeshesToScene(scene, tipsOnly);
        std::vector<std::uint32_t> colours;
        for (const SceneNode* node : scene.root().children())
            if (node->modelId == kSupportsModelId)
                colours.push_back(node->material().diffuse);
        return colours;
    };
    EXPECT_THAT(coloursWith(false), ElementsAre(1, 3, 4, 2));
    EXPECT_THAT(coloursWith(true), ElementsAre(2, 3, 4, 2));
    // One node for the box and four for the supports, after two calls: the second replaced the
    // nodes of the first.
    EXPECT_EQ(scene.root().children().size(), 5u);
}

} // namespace
} // namespace kelvane::test
