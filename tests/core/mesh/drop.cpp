#include "kvcore/mesh/drop.h"
#include "kvcore/mesh/queries.h"
#include "support/coretest.h"
#include "support/shapes.h"

#include <random>

namespace kelvane::test {
namespace {

using Drop = CoreTest;

constexpr float kPlate = -40;

TEST_F(Drop, StandingModelIsOnlyLowered)
{
    for (const Triangles& solid :
         {box({1, 2, 3}, {4, 8, 20}), cylinder({1, 2, 3}, 5, 9), table({0, 0, 3}, {9, 7, 8}, 1)}) {
        Matrix transform = Matrix::translation({5, -3, 10});
        ASSERT_EQ(dropToBasePlate(*modelMesh(solid), transform), kOk);
        EXPECT_EQ(transform, Matrix::translation({5, -3, kPlate - 3}));
    }
    EXPECT_EQ(log.count("completed successfully"), 3);
}

TEST_F(Drop, BoxFallsBackOrOverAsItsCenterDecides)
{
    // It tips over beyond atan(2 / 10), or 11.3 degrees.
    const auto mesh = modelMesh(box({-1, -3, -5}, {1, 3, 5}));
    for (const auto& [degrees, height] : {std::pair{9, 10}, {14, 2}}) {
        Matrix transform = rotation({0, 1, 0}, degrees);
        ASSERT_EQ(dropToBasePlate(*mesh, transform), kOk);
        EXPECT_NEAR(maxTransformedZ(*mesh, transform) - kPlate, height, 1e-4) << degrees;
    }
}

TEST_F(Drop, TiltedBoxComesToRestOnAFaceOverTheSameSpot)
{
    // The box is askew within its own mesh too, so that no face is exactly flat.
    const auto mesh = modelMesh(transformed(box({10, 20, 30}, {22, 27, 35}), rotation({3, 1, 2}, 25)));
    std::mt19937 random(1);
    const auto any = [&] { return float(random() % 2001) / 100 - 10; };
    for (int attempt = 0; attempt < 200; ++attempt) {
        Matrix transform = Matrix::scaling({2, 2, 2}) * rotation({any(), any(), any()}, 18 * any());
        const Float3 start = transformPoint(mesh->centerOfMass, transform);
        ASSERT_EQ(dropToBasePlate(*mesh, transform), kOk);

        const auto onPlate = [&](Float3 point) {
            return std::abs(transformPoint(point, transform).z - kPlate) < 1e-3f;
        };
        ASSERT_EQ(std::count_if(mesh->hullPoints.begin(), mesh->hullPoints.end(), onPlate), 4) << attempt;
        ASSERT_NEAR(transformedBounds(*mesh, transform).min.z, kPlate, 1e-3);
        ASSERT_LT(length((transformPoint(mesh->centerOfMass, transform) - start).xy()), 1e-3f);
        ASSERT_NEAR(length(transform.rows[0].xyz()), 2, 1e-5);
    }
    EXPECT_FALSE(log.contains("still not stable"));
}

TEST_F(Drop, ModelThatKeepsRollingIsLeftOnThePlateWithAWarning)
{
    const auto wheel = modelMesh(transformed(cylinder({0, 0, -2}, 10, 4, 300), rotation({1, 0, 0}, 90)));
    wheel->centerOfMass = {5, 0, 3};
    Matrix transform;
    ASSERT_EQ(dropToBasePlate(*wheel, transform), kOk);
    EXPECT_TRUE(log.contains("dropToBasePlate ran 51 iterations but the model's still not stable"));
    EXPECT_NEAR(transformedBounds(*wheel, transform).min.z, kPlate, 1e-4);
    EXPECT_NEAR(transformPoint(wheel->centerOfMass, transform).x, 5, 1e-4);
}

TEST_F(Drop, FailsWithoutThreePointsToRestOn)
{
    ModelMesh mesh;
    for (const std::vector<Float3>& points : {std::vector<Float3>{}, {{0, 0, 0}}, {{-1, 0, 0}, {1, 0, 1}}}) {
        mesh.hullPoints = points;
        Matrix transform;
        EXPECT_EQ(dropToBasePlate(mesh, transform), kFail);
        EXPECT_EQ(transform, Matrix());
    }
    EXPECT_TRUE(log.hasFailure("dropToBasePlate"));
}

} // namespace
} // namespace kelvane::test
