/*
 * Feeds damaged triangle lists to repairMesh and checks the resulting triangles, the vertices it
 * appends and the summary it logs. Damage is made by adding degenerate or repeated faces to closed
 * solids, or by removing faces. Success is judged by the solid being closed again and by its
 * enclosed volume, or by exact equality where nothing had to be filled.
 */
#include "kvcore/mesh/repair.h"
#include "support/coretest.h"
#include "support/shapes.h"

#include <random>

namespace kelvane::test {
namespace {

using MeshRepair = CoreTest;

Triangles repaired(const Triangles& triangles)
{
    const auto mesh = modelMesh(triangles);
    repairMesh(*mesh);
    return trianglesOf(*mesh);
}

// Two units a side: 12 triangles enclosing a volume of 8.
const Triangles kCube = box({1, 1, 1}, {3, 3, 3});

TEST_F(MeshRepair, LeavesClosedSolidsAlone)
{
    // The cubes share an edge, which four faces then use.
    for (const Triangles& solid : {kCube, tube({}, 2, 3, 4), joined(kCube, box({3, 3, 1}, {5, 5, 3}))})
        EXPECT_EQ(repaired(solid), solid);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MeshRepair, DropsDegenerateAndRepeatedFaces)
{
    const auto [a, b, c] = kCube[0];
    Triangles dirty = joined({{a, a, b}, {a, a, b}}, kCube);
    // Now a, b, c comes first, followed later by a reversed and a rotated copy, which both count
    // as duplicates. The two a, a, b faces and c, b, c make three degenerate ones, so a repeated
    // degenerate face is not counted as a duplicate.
    dirty.insert(dirty.begin() + 5, {{a, c, b}, {b, c, a}, {c, b, c}});
    EXPECT_EQ(repaired(dirty), kCube);
    EXPECT_TRUE(log.contains("Mesh repair: dropped 3 degenerate faces, and 2 duplicate faces."));
}

TEST_F(MeshRepair, PutsBackAnyMissingTriangle)
{
    for (std::size_t missing = 0; missing < kCube.size(); ++missing) {
        Triangles open = kCube;
        open.erase(open.begin() + missing);
        const Triangles closed = repaired(open);
        EXPECT_TRUE(isClosed(closed));
        EXPECT_NEAR(enclosedVolume(closed), 8, 1e-9);
    }
    // One summary line for each of the 12 repairs.
    EXPECT_EQ(log.count("filled 1 holes (1 of them single missing triangle), inserting 1 triangles in total."), 12);
}

TEST_F(MeshRepair, FillsAMissingFaceWithAFanRoundItsCenter)
{
    const auto mesh = modelMesh(Triangles(kCube.begin(), kCube.end() - 2));
    repairMesh(*mesh);

    // Ten triangles are left with three vertices each. The square hole has four edges, and each
    // gets a fan triangle with three vertices of its own.
    ASSERT_EQ(mesh->vertices.size(), 30u + 12);
    EXPECT_TRUE(isClosed(trianglesOf(*mesh)));
    EXPECT_EQ(mesh->vertices.back(), (VertexPositionNormal{{2, 2, 3}, packNormal({0, 0, 1})}));
    EXPECT_TRUE(log.contains("Mesh repair: found 4 disconnected edges."));
    EXPECT_TRUE(log.contains("filled 1 holes (0 of them single missing triangle), inserting 4 triangles in total."));
}

TEST_F(MeshRepair, AFansCenterIsTheAverageOfItsCornersInSinglePrecision)
{
    // A cup of ten sides: the rim's corners all lie at one height, which ten float additions do not keep.
    constexpr float height = 3.3f;
    float sum = 0;
    for (int corner = 0; corner < 10; ++corner)
        sum += height;
    const float expected = sum / 10;
    // If rounding happened to give the height back, the test could not tell an averaged center
    // from a copied one.
    ASSERT_NE(expected, height);

    Triangles cup = cylinder({}, 2, height, 10);
    std::erase_if(cup, [&](const Triangle& t) { return t[0].z == height && t[1].z == height && t[2].z == height; });
    const auto mesh = modelMesh(cup);
    const std::size_t before = mesh->vertices.size();
    repairMesh(*mesh);
    ASSERT_EQ(mesh->vertices.size(), before + 3 * 10);
    // Each of the ten fan triangles stores the center as its third vertex.
    for (std::size_t center = before + 2; center < mesh->vertices.size(); center += 3)
        EXPECT_EQ(mesh->vertices[center].position.z, expected);
}

TEST_F(MeshRepair, ClosesASphereFullOfHoles)
{
    const Triangles ball = sphere({3, 4, 5}, 10);
    for (const unsigned seed : {1, 2, 3}) {
        Triangles open = ball;
        std::shuffle(open.begin(), open.end(), std::mt19937(seed));
        open.resize(open.size() * 9 / 10);
        // Makes sure that dropping a tenth of the triangles really opened the ball.
        ASSERT_FALSE(isClosed(open));

        const Triangles closed = repaired(open);
        EXPECT_TRUE(isClosed(closed));
        EXPECT_NEAR(enclosedVolume(closed) / enclosedVolume(ball), 1, 0.01);
    }
}

} // namespace
} // namespace kelvane::test
