/*
 * Checks that optimizeForRendering reorders a mesh's triangles and vertices without changing the
 * shape. Vertex reuse is measured by running the index list through a simulated cache, and drawing
 * order by the radii of nested spheres. The single call must also give the same buffers as its
 * three steps run one after another on an equal mesh.
 */
#include "kvcore/mesh/optimize.h"
#include "kvcore/mesh/idtable.h"
#include "support/shapes.h"

#include <gmock/gmock.h>

#include <deque>
#include <random>

namespace kelvane::test {
namespace {

// The id of a position doubles as its vertex index, so the vertices have to be appended in the
// order of keys(). Equal corners share one vertex; without that the cache could score no hits
// between triangles.
void fillWelded(TriangleMesh& mesh, const Triangles& triangles)
{
    IdTable<Float3> positions;
    for (const Triangle& triangle : triangles)
        for (const Float3 corner : triangle)
            mesh.indices.push_back(positions.insert(corner).id);
    for (const Float3 position : positions.keys())
        mesh.vertices.push_back({position});
}

double missesPerTriangle(const TriangleMesh& mesh)
{
    // Filled from the start so that each miss can pop one entry and push another, keeping 16. A
    // hit leaves its entry where it is: first in, first out.
    std::deque<std::uint32_t> cache(16, UINT32_MAX);
    double misses = 0;
    for (const std::uint32_t index : mesh.indices) {
        if (std::find(cache.begin(), cache.end(), index) == cache.end()) {
            cache.pop_front();
            cache.push_back(index);
            ++misses;
        }
    }
    return misses / double(mesh.triangleCount());
}

TEST(RenderOrder, KeepsTheTrianglesAndUsesTheCacheWell)
{
    Triangles triangles = sphere({}, 10, 1000);
    triangles.push_back({triangles[0][0], triangles[0][0], triangles[0][1]});
    std::shuffle(triangles.begin(), triangles.end(), std::mt19937(1));
    ModelMesh mesh;
    fillWelded(mesh, triangles);
    mesh.vertices.push_back({{99, 99, 99}});
    const std::size_t vertexCount = mesh.vertices.size();
    ASSERT_GT(missesPerTriangle(mesh), 2.5);

    optimizeForRendering(mesh);

    EXPECT_THAT(trianglesOf(mesh), ::testing::UnorderedElementsAreArray(triangles));
    EXPECT_LT(missesPerTriangle(mesh), 0.9);
    EXPECT_EQ(mesh.vertices.size(), vertexCount);
    std::uint32_t next = 0;
    // Vertices must be numbered in order of first use: 0, 1, 2, 2, 1, 3 passes, but 0, 2 fails
    // because next is still 1.
    for (const std::uint32_t index : mesh.indices) {
        ASSERT_LE(index, next);
        next = std::max(next, index + 1);
    }
}

TEST(RenderOrder, DrawsTheOutsideBeforeWhatItHides)
{
    const Triangles cavity = insideOut(sphere({}, 8, 100)), core = sphere({}, 3, 100), shell = sphere({}, 10, 100);
    const auto mesh = modelMesh(joined(joined(cavity, core), shell));
    optimizeForRendering(*mesh);

    // The division by shell.size() picks the right radius only while all three spheres have
    // equally many triangles.
    const float radii[] = {10, 3, 8};
    for (std::size_t number = 0; number < mesh->triangleCount(); ++number)
        ASSERT_NEAR(length(mesh->triangle(number)[0]), radii[number / shell.size()], 1e-4);
}

TEST(RenderOrder, ShortcutForSeparateTrianglesGivesWhatTheThreeStepsGive)
{
    const Triangles solids = joined(sphere({1, 2, 3}, 5, 300), table({0, 0, 0}, {20, 10, 8}, 1));
    const auto quick = modelMesh(solids), slow = modelMesh(solids);
    // Takes out triangles 10 to 14 whole, which leaves their vertices behind unused.
    for (const auto& mesh : {quick, slow})
        mesh->indices.erase(mesh->indices.begin() + 30, mesh->indices.begin() + 45);

    optimizeForRendering(*quick);
    reorderTrianglesForVertexCache(*slow);
    reorderTrianglesForOverdraw(*slow, 1.05f);
    reorderVerticesForFetch(*slow);
    EXPECT_TRUE(quick->vertices == slow->vertices && quick->indices == slow->indices);
}

TEST(RenderOrder, AcceptsAnEmptyMesh)
{
    ModelMesh mesh;
    optimizeForRendering(mesh);
    EXPECT_TRUE(mesh.indices.empty());
}

} // namespace
} // namespace kelvane::test
