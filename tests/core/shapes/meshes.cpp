/*
 * Checks support triangles from the bottom up: the subdivided sphere, the closed mesh of a single
 * segment, the mesh of a whole tree, and the pass that turns voxel positions into mesh positions.
 * Segment meshes are judged by topology and volume, tree meshes by their distance to the segment
 * each triangle is said to belong to. Voxels and mesh units differ by -40, -40 and 20 in these
 * tests, so x and y change sign between them.
 */
#include "kvcore/config/warp.h"
#include "kvcore/mesh/gpubuffer.h"
#include "kvcore/supports/mesh/geodesicsphere.h"
#include "kvcore/supports/mesh/segmentmesh.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/settings.h"
#include "kvcore/supports/struct/supporttree.h"

#include "segmentcases.h"
#include "support/coretest.h"
#include "support/supportsparameters.h"

#include <algorithm>

namespace kelvane::test {
namespace {

// Every edge is used once in each direction, so the surface has no hole and all its faces are wound alike.
bool isClosed(std::span<const std::uint32_t> indices)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> forward, backward;
    for (std::size_t corner = 0; corner < indices.size(); ++corner) {
        // The third corner of a triangle leads back to its first: corner 5 is followed by corner
        // 3.
        const std::uint32_t from = indices[corner], to = indices[corner % 3 == 2 ? corner - 2 : corner + 1];
        forward.emplace_back(from, to);
        backward.emplace_back(to, from);
    }
    std::ranges::sort(forward);
    std::ranges::sort(backward);
    // Equal sorted lists mean that each directed edge has its opposite. The search for neighbours
    // that are equal also rejects an edge used twice in one direction, as two copies of the same
    // surface would give. An empty list counts as closed.
    return forward == backward && std::ranges::adjacent_find(forward) == forward.end();
}

double signedVolume(const TriangleMesh& mesh)
{
    // Sums the signed tetrahedra between the origin and each triangle. For a closed surface the
    // parts outside cancel, wherever the origin lies, and the sum is positive when the faces are
    // wound counterclockwise seen from outside.
    double volume = 0;
    for (std::size_t number = 0; number < mesh.triangleCount(); ++number) {
        const auto [a, b, c] = mesh.triangle(number);
        volume += dot(a.as<double>(), cross(b.as<double>(), c.as<double>())) / 6;
    }
    return volume;
}

TEST(GeodesicSphere, OctahedronGivesSortedUnitDirections)
{
    const GeodesicSphere sphere(GeodesicSphere::Seed::Octahedron, 1);
    // With n parts to an octahedron edge there are 4n² + 2 vertices, 8n² faces and 4n vertices on
    // the equator. Level 1 fits n = 4, giving 66, 128 and 16; level 3 fits n = 16, giving 1026.
    EXPECT_EQ(sphere.vertices.size(), 66u);
    EXPECT_EQ(sphere.faces.size(), 128u);
    EXPECT_EQ(sphere.lowerFaceCount, 64u);
    EXPECT_EQ(sphere.equatorEnd - sphere.equatorBegin, 16u);
    EXPECT_EQ(sphere.vertices.front(), (Double3{0, 0, -1}));
    EXPECT_TRUE(std::ranges::is_sorted(sphere.vertices, {}, &Double3::z));
    for (const Double3 vertex : sphere.vertices)
        EXPECT_NEAR(length(vertex), 1, 1e-12);
    EXPECT_EQ(GeodesicSphere(GeodesicSphere::Seed::Octahedron, 3).vertices.size(), 1026u);
}

TEST(GeodesicSphere, DetailChoosesTheLevel)
{
    const struct {
        float detail;
        int level;
    } cases[] = {{5, 0}, {0.4f, 0}, {0.39f, 1}, {0.1f, 2}, {0.05f, 3}, {0.01f, 4}, {0, 4}};
    for (const auto [detail, level] : cases) {
        // Splitting at the equator adds a few faces to those of the subdivision.
        const std::size_t faces = sphereForDetail({0.2f, 1, 0.5f}, detail).faces.size();
        // The shift applies to 2 * level, so the base counts are 80, 320, 1280, 5120 and 20480.
        // Integer division leaves room for the extra equator faces, as long as they don't double
        // the count.
        EXPECT_EQ(faces / (80 << 2 * level), 1u) << detail;
    }
}

TEST(SegmentMesh, IsClosedAndIndexesOnlyItsOwnVertices)
{
    SupportsParameters parameters = defaultSupportsParameters();
    const auto check = [&](const SegmentDesc& segment) {
        SCOPED_TRACE(describe(segment) + ", detail " + std::to_string(parameters.meshDetail));
        TriangleMesh mesh(VisualKind::Supports);
        // The mesh already has 1000 vertices, so the builder must append and offset its indices;
        // the smallest index would otherwise be 0.
        mesh.vertices.resize(1000);
        buildSegmentMesh(mesh, segment, parameters);

        const auto [lowest, highest] = std::ranges::minmax(mesh.indices);
        ASSERT_EQ(lowest, 1000u);
        ASSERT_EQ(highest, mesh.vertices.size() - 1);
        EXPECT_TRUE(isClosed(mesh.indices));
        EXPECT_GT(signedVolume(mesh), 0);
    };

    std::ranges::for_each(awkwardSegments(), check);
    for (const float detail : {0.07f, 0.03f, 0.02f, 0.001f}) {
        parameters.meshDetail = detail;
        check(SegmentDesc::cone({1, 2, 3}, {9, -4, 40}, {10, 10, 5}, 0.4f));
    }
    // A nearly vanishing radius on a long axis must still give a closed mesh with positive volume.
    parameters.meshDetail = 1;
    check(SegmentDesc::capsule({0, 0, 0}, {0, 0, 1000}, Float3::all(1e-6f)));
}

TEST(SegmentMesh, EnclosesTheVolumeOfItsShapeWithTheMargin)
{
    SupportsParameters parameters = defaultSupportsParameters();
    parameters.meshDetail = 0.03f;
    constexpr Float3 a{5, -7, 3}, radii = Float3::all(20);
    // The cone's end ratio of 0.4 makes its small radius 0.4 * 20 = 8. The margin is added to both
    // radii after that, not scaled with them.
    constexpr double wide = 20 + kSegmentMeshMargin, narrow = 8 + kSegmentMeshMargin;
    const auto halfBall = [](double r) { return 2 * kPi * r * r * r / 3; };

    const struct {
        SegmentDesc segment;
        double volume;
    } cases[] = {
        {SegmentDesc::ellipsoid(a, radii), 2 * halfBall(wide)},
        {SegmentDesc::halfEllipsoid(a, radii), halfBall(wide)},
        {SegmentDesc::capsule(a, a - Float3{0, 0, 70}, radii), 2 * halfBall(wide) + kPi * wide * wide * 70},
        {SegmentDesc::cone(a, a + Float3{20, 30, 60}, radii, 0.4f),
         halfBall(wide) + halfBall(narrow) + kPi * 70 * (wide * wide + wide * narrow + narrow * narrow) / 3},
    };
    for (const auto& [segment, volume] : cases) {
        TriangleMesh mesh(VisualKind::Supports);
        buildSegmentMesh(mesh, segment, parameters);
        // Flat faces cut off a little of the round shape, so the mesh may have 99 to 100 percent
        // of the exact volume.
        EXPECT_NEAR(signedVolume(mesh) / volume, 0.995, 0.005) << describe(segment);
    }
}

class SupportMeshBuild : public CoreTest {
protected:
    SupportMeshBuild()
    {
        // The tip is deliberately not the first edge, so tips can only lead the mesh if the build
        // reorders the edges.
        tree.edges = {{SegmentDesc::halfEllipsoid({400, -200, -800}, {60, 60, 10}), EdgeRole::Foot},
                      {SegmentDesc::cone({400, -200, -700}, {420, -200, -680}, {14, 14, 7}, 0.4f), EdgeRole::Tip},
                      {SegmentDesc::capsule({400, -200, -700}, {400, -200, -795}, {18, 18, 9}), EdgeRole::Body},
                      {SegmentDesc::ellipsoid({420, -200, -680}, {6, 6, 3}), EdgeRole::Pillar}};
    }
    // The factory is set through a free function and outlives the fixture, so it is cleared before
    // another test builds a mesh.
    ~SupportMeshBuild() { setGpuBufferFactory(nullptr); }

    SupportsSettings settings{.plateZ = -800, .parameters = defaultSupportsParameters()};
    sSupportTree tree;
    SupportMesh mesh{SupportKind::Tree};
};

TEST_F(SupportMeshBuild, TipsComeFirstAndEveryTriangleLiesOnItsEdge)
{
    ASSERT_EQ(mesh.build(settings, tree), kOk);
    // Corners aren't shared between triangles, so vertex 3 * number + 2 below is the last corner
    // of that triangle.
    ASSERT_EQ(mesh.vertices.size(), mesh.indices.size());
    // The foot's centre (400, -200, -800) becomes (-10, 5, -40) when divided by -40, -40 and 20.
    EXPECT_FLOAT_EQ(mesh.bounds.min.z, -40);
    EXPECT_NEAR(mesh.bounds.center().x, -10, 1e-3);
    EXPECT_NEAR(mesh.bounds.center().y, 5, 1e-3);
    EXPECT_FALSE(mesh.edgeOfTriangle(mesh.triangleCount()));

    for (std::size_t number = 0; number < mesh.triangleCount(); ++number) {
        // The number refers to the tree's own edge order, although the triangles are sorted with
        // tips first.
        const sSupportsGraphEdge& edge = tree.edges.at(mesh.edgeOfTriangle(number).value());
        ASSERT_EQ(3 * number < mesh.getIndexCount(true), isTipRole(edge.role));

        const auto [a, b, c] = mesh.triangle(number);
        const Double3 voxel = a.as<double>() * Double3{-40, -40, 20};
        const Float3 normal = unpackNormal(mesh.vertices[3 * number + 2].normal);
        // Triangles lying wholly on the plate are the flat underside and must face down. Those
        // that merely start there are skipped, and the rest must lie between 0 and 0.3 radii
        // outside their segment.
        if (std::max({a.z, b.z, c.z}) < -39.999f) {
            ASSERT_LT(normal.z, -0.99f);
        } else if (a.z > -39.999f) {
            ASSERT_NEAR(outsideBy(edge.segment, voxel), 0.15, 0.15);
            // The step is 0.05 mesh units long on each axis, as 2 / 40 = 1 / 20. Moving along the
            // normal must lead away from the segment.
            const Double3 step = normal.as<double>() * Double3{-2, -2, 1};
            ASSERT_GT(outsideBy(edge.segment, voxel + step), outsideBy(edge.segment, voxel));
        }
    }
}

TEST_F(SupportMeshBuild, FailingGpuBufferIsReported)
{
    setGpuBufferFactory([](VisualElement&) { return kOutOfMemory; });
    EXPECT_EQ(mesh.build(settings, tree), kOutOfMemory);
    EXPECT_TRUE(log.hasFailure("build"));
}

TEST_F(SupportMeshBuild, VertexPassUndoesTheWarpAndKeepsNormals)
{
    settings.parameters.calibrationGrid[4][0] = 0.58f;
    settings.parameters.calibrationGrid[2][1] = 0.06f;
    settings.parameters.layersPerVoxel = 2;
    const QuadraticWarp warp(loadCalibrationGrid(settings.parameters.calibrationGrid), {40, 40});
    // The unwarped voxel position is (680, -360). After the pass undoes the warp, dividing by -40
    // must bring back (-17, 9).
    const Double2 warped = warp(Double2{-17, 9} * -40.0);

    VertexPositionNormal vertex{{float(warped.x), float(warped.y), 55}, packNormal({0, 0.6f, -0.8f})};
    supportVertexPass({&vertex, 1}, settings);
    // Two layers to a voxel double the height: 55 / 20 * 2 = 5.5.
    EXPECT_LT(length(vertex.position - Float3{-17, 9, 5.5f}), 1e-4f);
    EXPECT_EQ(vertex.normal, packNormal({0, 0.6f, -0.8f}));
}

TEST_F(SupportMeshBuild, VertexPassSearchesTheInverseWarpSixteenRoundsLong)
{
    settings.parameters.calibrationGrid[4][0] = 0.58f;
    settings.parameters.calibrationGrid[2][1] = 0.06f;
    const QuadraticWarpF warp(loadCalibrationGrid(settings.parameters.calibrationGrid), {40, 40});
    for (const Float2 warped : {Float2{680, -360}, Float2{-901.5f, 517.25f}, Float2{3, 1}}) {
        Float2 point = warped;
        // A fixed-point search: each round subtracts the error that the warp still leaves,
        // starting from the warped point itself. The comparison below is exact, so another
        // starting point, number of rounds or order of float operations in the pass would show.
        for (int round = 0; round < 16; ++round)
            point = point - (warp(point) - warped);
        VertexPositionNormal vertex{{warped.x, warped.y, 55}, 0};
        supportVertexPass({&vertex, 1}, settings);
        EXPECT_EQ(vertex.position.xy(), point * float(-1.0 / 40)) << warped.x;
    }
}

} // namespace
} // namespace kelvane::test
