/*
 * Checks the mesh queries, the height index and the wireframes against results found in a simpler
 * way: a transformed box, a scan of the triangles, or known corners, edges and lengths. The index
 * has to be built for a direction before a range of heights can be searched, and trianglesInRange
 * sorts its answers into the order of the scan. totalLength adds up a wireframe's lines, so that a
 * missing or doubled edge shows.
 */
#include "kvcore/mesh/queries.h"
#include "kvcore/mesh/wireframebox.h"
#include "support/coretest.h"
#include "support/shapes.h"

namespace kelvane::test {
namespace {

using MeshQueries = CoreTest;
using HeightIndex = CoreTest;
using Wireframes = CoreTest;

TEST_F(MeshQueries, FollowTheTransform)
{
    const auto mesh = modelMesh(box({0, 0, 0}, {1, 2, 3}));
    const Matrix tilt = rotation({1, 1, 0}, 30) * Matrix::translation({5, 6, 7});
    const Box expected = transformAabb(mesh->bounds, tilt);

    EXPECT_EQ(transformedBounds(*mesh, tilt), expected);
    EXPECT_EQ(maxTransformedZ(*mesh, tilt), expected.max.z);
    // In the mesh's own coordinates, not the transformed ones: the rotation lowers this corner by
    // sin(30) / sqrt(2), about 0.35.
    EXPECT_EQ(lowestPoint(*mesh, tilt), (Float3{1, 0, 0}));

    // Without hull points the bounds stand in for them here, while the build volume check finds
    // nothing outside, even 500 away.
    mesh->hullPoints.clear();
    EXPECT_EQ(transformedBounds(*mesh, tilt), expected);
    EXPECT_FALSE(exceedsBuildVolume(*mesh, Matrix::translation({500, 0, 0})));
}

TEST_F(MeshQueries, BuildVolumeIncludesItsFaces)
{
    const auto mesh = modelMesh(box({-24, -13.5f, -40}, {24, 13.5f, 40}));
    EXPECT_FALSE(exceedsBuildVolume(*mesh, {}));
    for (int axis = 0; axis < 3; ++axis) {
        // The box fills the volume exactly, so a small shift either way leaves it. 1e-5 is still
        // more than the spacing of floats near 40, and NaN has to count as outside.
        for (const float step : {-1e-5f, 1e-5f, NAN}) {
            Float3 offset;
            offset[axis] = step;
            EXPECT_TRUE(exceedsBuildVolume(*mesh, Matrix::translation(offset)));
        }
    }
}

std::vector<std::uint32_t> trianglesInRange(const MeshHeightIndex& index, float low, float high)
{
    std::vector<std::uint32_t> found;
    index.forEachInRange(low, high, [&](std::uint32_t number) { found.push_back(number); });
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(HeightIndex, FindsWhatAFullScanFinds)
{
    const auto mesh = modelMesh(joined(sphere({0, 0, 1}, 4, 300), table({-9, -9, -6}, {9, 9, 8}, 1)));
    MeshHeightIndex index;
    for (const Float3 up : {Float3{0, 0, 1}, normalize(Float3{1, -2, 0.5f})}) {
        ASSERT_TRUE(index.indexMesh(*mesh, up));
        for (float low = -14; low <= 14; low += 0.5f) {
            // Above 0 the range shrinks to a single height, which must still find triangles that
            // only touch it.
            const float high = low > 0 ? low : low + 0.2f;
            std::vector<std::uint32_t> expected;
            for (std::uint32_t number = 0; number < mesh->triangleCount(); ++number) {
                const auto [a, b, c] = mesh->triangle(number);
                const auto [bottom, top] = std::minmax({dot(a, up), dot(b, up), dot(c, up)});
                if (bottom <= high && top >= low)
                    expected.push_back(number);
            }
            ASSERT_EQ(trianglesInRange(index, low, high), expected) << low;
        }
    }
}

TEST_F(HeightIndex, RecoversFromADirectionThatIsNoNumber)
{
    const auto mesh = modelMesh(box({0, 0, 0}, {1, 1, 1}));
    MeshHeightIndex index;
    ASSERT_TRUE(index.indexMesh(*mesh, {0, 0, 1}));
    EXPECT_FALSE(index.indexMesh(*mesh, {0, 0, NAN}));
    EXPECT_TRUE(log.contains("upVector argument contains NAN components"));
    // The refused direction leaves the index empty, not filled from the call before.
    EXPECT_TRUE(trianglesInRange(index, -9, 9).empty());
    ASSERT_TRUE(index.indexMesh(*mesh, {0, 0, 1}));
    EXPECT_EQ(trianglesInRange(index, -9, 9).size(), 12u);
}

double totalLength(const ColorMesh& lines)
{
    double sum = 0;
    for (std::size_t i = 0; i < lines.indices.size(); i += 2)
        sum += length(lines.vertices[lines.indices[i]].position - lines.vertices[lines.indices[i + 1]].position);
    return sum;
}

TEST_F(Wireframes, BoxHasItsTwelveEdges)
{
    env.colors.buildAreaBounds = 0xFF123456;
    const WireframeBox2 wireframe({1, 0, 3}, {0, 2, 0}, VisualKind::WorkArea);
    EXPECT_EQ(wireframe.bounds, (Box{{0, 0, 0}, {1, 2, 3}}));
    EXPECT_EQ(totalLength(wireframe), 4 * (1 + 2 + 3));
    EXPECT_EQ(wireframe.vertices[5].color, 0xFF123456);
}

TEST_F(Wireframes, ModelBoundsAreTheBoxWithItsCornersCutOff)
{
    const double root2 = std::sqrt(2.0);
    const struct {
        const char* what;
        std::vector<Float3> points;
        std::size_t corners, edges;
        double length;
    } cases[] = {
        {"box", modelMesh(box({0.1f, 0.2f, 0.3f}, {1.1f, 2.2f, 3.3f}))->hullPoints, 8, 12, 24},
        {"octahedron", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, 6, 12, 12 * root2},
        {"one corner off",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {0, 0, 2}, {2, 0, 2}, {0, 2, 2}, {2, 2, 1}},
         10,
         15,
         21 + 3 * root2},
        {"flat", {{0, 0, 5}, {2, 0, 5}, {0, 2, 5}}, 3, 3, 4 + 2 * root2},
        {"nothing", {}, 0, 0, 0},
    };
    // One object serves all cases, so each build has to replace the lines of the one before, down
    // to none at the end. With one corner off, the plane x + y + z = 5 through {2, 2, 1} shortens
    // three edges by 1 and adds three of sqrt(2): 24 - 3 + 3 * sqrt(2).
    MeshBounds wireframe;
    for (const auto& [what, points, corners, edges, length] : cases) {
        buildBoundsMesh(wireframe, points);
        EXPECT_EQ(wireframe.vertices.size(), corners) << what;
        EXPECT_EQ(wireframe.indices.size(), 2 * edges) << what;
        EXPECT_NEAR(totalLength(wireframe), length, 1e-5) << what;
    }

    // Round a sphere all fourteen planes show: a truncated octahedron.
    buildBoundsMesh(wireframe, modelMesh(sphere({7, 8, 9}, 10, 800))->hullPoints);
    // Six squares and eight hexagons have (24 + 48) / 2 = 36 edges, and three of them meet in each
    // corner: 72 / 3 = 24.
    EXPECT_EQ(wireframe.vertices.size(), 24u);
    EXPECT_EQ(wireframe.indices.size(), 2u * 36);
}

} // namespace
} // namespace kelvane::test
