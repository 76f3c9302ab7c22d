/*
 * Checks how support points find the model they belong to: first the closest point on a single
 * triangle, then the search over whole meshes. Each call of searchMesh() offers one more model to
 * the same records, which keep the nearest so far, so the tests call it model by model and then
 * read the records.
 */
#include "yard.h"

#include "kvcore/supports/mapping/findsupportmesh.h"
#include "support/shapes.h"

#include <random>

namespace kelvane::test {
namespace {

ModelSliceInput cube(float size, const Matrix& transform, std::uint8_t id)
{
    return {modelMesh(box({0, 0, 0}, Float3::all(size))), transform, id, std::make_shared<MeshHeightIndex>()};
}

TEST(Mapping, ClosestPointIsNoFurtherThanAnyPointOfTheTriangle)
{
    std::mt19937 random(5);
    // Small whole coordinates often give triangles that shrink to a line or a point, which must
    // work too.
    const auto anywhere = [&] { return Float3{float(random() % 5), float(random() % 5), float(random() % 3)}; };
    for (int round = 0; round < 200; ++round) {
        const Triangle t{anywhere(), anywhere(), anywhere()};
        const Float3 point = anywhere() * 0.9f;
        const Float3 closest = closestPointOnTriangle(point, t);

        constexpr int kSteps = 24;
        float sampled = FLT_MAX, offTriangle = FLT_MAX;
        for (int i = 0; i <= kSteps; ++i) {
            for (int j = 0; i + j <= kSteps; ++j) {
                // The samples split the triangle into 24 steps a side. The longest possible side
                // is 6, so they lie at most 0.25 apart.
                const Float3 sample = t[0] + ((t[1] - t[0]) * float(i) + (t[2] - t[0]) * float(j)) / kSteps;
                sampled = std::min(sampled, length(sample - point));
                offTriangle = std::min(offTriangle, length(sample - closest));
            }
        }
        EXPECT_LE(length(closest - point), sampled + 1e-5f) << round;
        // Without this, returning the query point itself would pass with a distance of 0.
        EXPECT_LT(offTriangle, 0.2f) << round;
    }
}

TEST(Mapping, PointsGoToTheNearestModelInItsOwnCoordinates)
{
    const Matrix second = Matrix::scaling({2, 1, 1}) * rotation({0, 1, 0}, 90) * Matrix::translation({1.2f, 0, 2});
    for (const bool turned : {false, true}) {
        const Matrix frame = turned ? kHalfTurn : Matrix{};
        std::vector<MappingRecord> records;
        for (const Float3 position : {Float3{1.05f, 0.5f, 0.5f}, {1.5f, 0.25f, -0.08f}, {0.5f, 0.5f, 9}})
            records.push_back({transformPoint(position, frame), {0, 0, -1}});
        FindSupportMesh::searchMesh(records, cube(1, {}, 1), turned);
        FindSupportMesh::searchMesh(records, cube(1, second, 2), turned);
        // The third cube lies exactly on the first, and at equal distance the earlier model keeps
        // the point.
        FindSupportMesh::searchMesh(records, cube(1, {}, 3), turned);

        EXPECT_EQ(records[0].modelId, 1);
        EXPECT_EQ(records[1].modelId, 2);
        EXPECT_NEAR(records[1].distance, 0.08f, 1e-5f);
        // Scaled to 2.08, turned and moved, this is (1.5, 0.25, -0.08) again. The point is not
        // pulled to the surface at 1, and the distance stays in scene units: 0.08, not 0.04.
        EXPECT_TRUE(near(records[1].localPosition, {1.04f, 0.25f, 0.3f}));
        EXPECT_TRUE(near(records[1].localDirection, {1, 0, 0}));
        EXPECT_EQ(records[2].distance, FLT_MAX);

        const std::span all(records);
        EXPECT_EQ(FindSupportMesh::commonModel(all.first(1)), 1);
        EXPECT_FALSE(FindSupportMesh::commonModel(all.first(2)));
        EXPECT_FALSE(FindSupportMesh::commonModel(all.last(1)));
    }
}

TEST(Mapping, ModelThatWasScaledDownIsFoundFromAVoxelAway)
{
    std::vector<MappingRecord> records{{{0.5f, 0.5f, -0.05f}}};
    // The gap of 0.05 is 5 units in the cube's own coordinates, so a reach measured there would
    // miss it.
    FindSupportMesh::searchMesh(records, cube(100, Matrix::scaling(Float3::all(0.01f)), 1), false);
    EXPECT_NEAR(records[0].distance, 0.05f, 1e-5f);
}

} // namespace
} // namespace kelvane::test
