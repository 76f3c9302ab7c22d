/*
 * Feeds small hand-made meshes through the welding, subdividing and normal encoding of
 * NormalRenderMesh and checks vertices, indices and normals. Source triangles are first appended,
 * with long edges cut, and encodeRenderNormals then moves the vertices along their normals into a
 * target mesh and leaves the source empty.
 */
#include "kvnative/supports/rings/normalmesh.h"

#include "support/shapes.h"

#include <gtest/gtest.h>

#include <set>

namespace kelvane::win {
namespace {

// Without a calibration, on a plate of 48 x 27 mm at a voxel a millimetre.
NormalRenderMesh straightMesh()
{
    NormalRenderMesh mesh;
    mesh.setWarp(QuadraticWarp(kIdentityGrid, {1, 1}, {48, 27}));
    return mesh;
}

TEST(NormalRenderMesh, ACubeWeldsToItsCornersWithDiagonalNormals)
{
    TriangleMesh cube(VisualKind::Model);
    // Twelve triangles with three vertices of their own make the 36 that must weld to 8.
    for (const Triangle& triangle : test::box({0, 0, 0}, {1, 1, 1}))
        appendFlatTriangle(cube, triangle);
    ASSERT_EQ(cube.vertices.size(), 36u);
    std::vector<VertexPositionNormal> vertices;
    std::vector<std::uint32_t> indices;
    weldWithAngleNormals(cube, vertices, indices);
    ASSERT_EQ(vertices.size(), 8u);
    ASSERT_EQ(indices.size(), 36u);
    for (const VertexPositionNormal& vertex : vertices) {
        // Weighting by angle makes the three faces at a corner count alike, 90 degrees apiece,
        // however many triangles a face has there. The normal thus lies on the diagonal; the
        // tolerance leaves room for packing.
        const Float3 outward = normalize(vertex.position - Float3{0.5f, 0.5f, 0.5f});
        EXPECT_LT(length(unpackNormal(vertex.normal) - outward), 0.01f);
    }
}

TEST(NormalRenderMesh, LongEdgesAreCutOnceAndShortTrianglesKept)
{
    NormalRenderMesh mesh = straightMesh();
    // Two halves of a 48-voxel square, and a triangle that is short in the plane but tall.
    TriangleMesh source(VisualKind::Model);
    source.vertices = {{{0, 0, 0}},  {{48, 0, 0}},   {{48, 48, 0}}, {{0, 48, 0}},
                       {{60, 0, 0}}, {{70, 0, 500}}, {{60, 10, 0}}};
    // The first two triangles share the diagonal from 0 to 2. Cutting it separately for each of
    // them would leave two vertices at one place.
    source.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6};
    mesh.appendSubdividedMesh(Matrix{}, source);

    std::set<std::pair<float, float>> positions;
    for (const VertexPositionNormal& vertex : mesh.vertices())
        positions.insert({vertex.position.x, vertex.position.y});
    EXPECT_EQ(positions.size(), mesh.vertices().size()) << "a shared edge has one midpoint";
    const auto indices = mesh.indices();
    for (std::size_t first = 0; first < indices.size(); first += 3) {
        const auto at = [&](int k) { return mesh.vertices()[indices[first + k]].position; };
        // The length is measured in x and y alone, so the rise of 500 in the tall triangle does
        // not count and its longest edge there is about 14.
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(lengthSquared((at((k + 1) % 3) - at(k)).xy()), NormalRenderMesh::kMaxEdgeSquared);
        EXPECT_GE(cross(at(1) - at(0), at(2) - at(0)).z, 0) << "the winding stays";
    }
    // Vertex 5 is the tall corner. It would appear in more than one triangle if one of its edges
    // had been cut and the corner divided.
    EXPECT_EQ(std::ranges::count(indices, 5u), 1) << "the tall triangle is kept as it is";
}

TEST(NormalRenderMesh, NormalsPushVerticesOutButAZeroNormalStays)
{
    NormalRenderMesh mesh = straightMesh();
    TriangleMesh source(VisualKind::Model);
    // The second triangle has two equal corners and so no area, which leaves its vertices without
    // a normal.
    source.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{5, 5, 5}}, {{5, 5, 5}}, {{6, 5, 5}}};
    source.indices = {0, 1, 2, 3, 4, 5};
    mesh.appendSubdividedMesh(Matrix{}, source);
    TriangleMesh target(VisualKind::Textured);
    mesh.encodeRenderNormals(target, Matrix{}, {0.5f, 0.5f, 0.5f});

    // Six source vertices become five because the two at (5, 5, 5) are welded. The checks below
    // index up to 3 and rely on this count.
    ASSERT_EQ(target.vertices.size(), 5u);
    EXPECT_TRUE(mesh.vertices().empty() && mesh.indices().empty());
    EXPECT_EQ(target.vertices[0].position, (Float3{0, 0, 0.5f})) << "up by half a voxel";
    EXPECT_EQ(target.vertices[0].normal, packNormal({0, 0, 1}));
    EXPECT_EQ(target.vertices[3].position, (Float3{5, 5, 5})) << "a corner without area";
    EXPECT_EQ(target.vertices[3].normal, kZeroNormal);
}

} // namespace
} // namespace kelvane::win
