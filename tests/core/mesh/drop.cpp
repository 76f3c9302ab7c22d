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

// A box whose faces are grids of squares, so that its hull has points all over them and not only at its corners.
Triangles gridBox(Float3 min, Float3 max, int cells)
{
    Triangles triangles;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3; // u x v points along the axis
        for (const bool upper : {false, true}) {
            const auto at = [&](int i, int j) {
                Float3 point = min;
                point[axis] = upper ? max[axis] : min[axis];
                point[u] += (max[u] - min[u]) * float(i) / float(cells);
                point[v] += (max[v] - min[v]) * float(j) / float(cells);
                return point;
            };
            for (int i = 0; i < cells; ++i)
                for (int j = 0; j < cells; ++j) {
                    const Float3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                    if (upper)
                        triangles.insert(triangles.end(), {{a, b, c}, {a, c, d}});
                    else
                        triangles.insert(triangles.end(), {{a, c, b}, {a, d, c}});
                }
        }
    }
    return triangles;
}

Double3 placedExactly(Float3 point, const Matrix& m)
{
    double r[4];
    for (int column = 0; column < 4; ++column) {
        const auto element = [&](int row) { return double((&m.rows[row].x)[column]); };
        r[column] = point.x * element(0) + point.y * element(1) + point.z * element(2) + element(3);
    }
    return Double3{r[0], r[1], r[2]} / r[3];
}

// How far the point under the matrix may move when each element of the matrix changes by a unit in its last place.
double floatStep(Float3 point, const Matrix& m)
{
    Double3 reach;
    for (int column = 0; column < 3; ++column) {
        const auto term = [&](int row, float factor) { return std::abs(double(factor) * (&m.rows[row].x)[column]); };
        reach[column] = term(0, point.x) + term(1, point.y) + term(2, point.z) + term(3, 1);
    }
    return length(reach) * 0x1p-23;
}

// Whether the centre lies over the convex hull of the points, which must span an area.
bool isOver(Double2 center, std::vector<Double2> points)
{
    std::ranges::sort(points, [](Double2 a, Double2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Double2> hull;
    for (const bool lower : {true, false}) {
        const std::size_t base = hull.size();
        for (std::size_t n = 0; n < points.size(); ++n) {
            const Double2 p = points[lower ? n : points.size() - 1 - n];
            while (hull.size() >= base + 2 && cross(hull.back() - hull[hull.size() - 2], p - hull.back()) <= 1e-9)
                hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();
    }
    if (hull.size() < 3)
        return false;
    for (std::size_t n = 0; n < hull.size(); ++n)
        if (cross(hull[(n + 1) % hull.size()] - hull[n], center - hull[n]) < -1e-9)
            return false;
    return true;
}

// Whether the model, dropped again where it came to rest, stays there: no point moves by more than changes of a unit in
// the last place of the matrix's elements would move it.
::testing::AssertionResult staysAtRest(const TriangleMesh& mesh, const Matrix& atRest)
{
    Matrix transform = atRest;
    if (dropToBasePlate(mesh, transform) != kOk)
        return ::testing::AssertionFailure() << "the drop fails";
    for (const Float3 point : mesh.hullPoints)
        if (const double moved = length(placedExactly(point, transform) - placedExactly(point, atRest));
            moved > floatStep(point, atRest))
            return ::testing::AssertionFailure() << "a point moves by " << moved;
    return ::testing::AssertionSuccess();
}

// Far from the origin a float rounds by more than the distance that tells a point on the tipping axis from one beside
// it; a model that settles in floats there turns the wrong way, and sinks or stays askew. Dropped again where it came
// to rest, a model stays there, also when its first two contacts are opposite corners of a face whose points along the
// diagonal lie a hair beside it.
TEST_F(Drop, ModelsFarFromTheirOriginComeToRestOnAFaceAtThePlate)
{
    constexpr double kMicrometre = 1e-3;
    // The emulated 32-bit build drops fewer.
    constexpr int kDrops = sizeof(void*) == 8 ? 100 : 30;
    const Triangles coarseBox = gridBox({991, 495, 247}, {1009, 505, 253}, 12);
    const std::pair<const char*, Triangles> models[] = {
        {"box", gridBox({200, 200, 200}, {218, 210, 206}, 30)},
        {"tube", tube({-150, 220, 180}, 3, 5, 12)},
        {"coarse box", coarseBox},
    };
    for (const auto& [name, solid] : models) {
        const auto mesh = modelMesh(solid);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> any(-1, 1);
        for (int drop = 0; drop < kDrops; ++drop) {
            const Float3 axis{any(random), any(random), any(random)};
            const Matrix turn = rotation(axis, 180 * any(random));
            for (const int size : {1, 3, 10}) {
                SCOPED_TRACE(std::string(name) + ", drop " + std::to_string(drop) + ", size " + std::to_string(size));
                Matrix transform = Matrix::translation(-mesh->centerOfMass) * turn *
                                   Matrix::scaling(Float3::all(float(size))) * Matrix::translation({0, 0, 10});
                ASSERT_EQ(dropToBasePlate(*mesh, transform), kOk);

                std::vector<Double2> contacts;
                for (const Float3 point : mesh->hullPoints) {
                    const Double3 placed = placedExactly(point, transform);
                    ASSERT_GT(placed.z, kPlate - kMicrometre);
                    if (placed.z < kPlate + kMicrometre)
                        contacts.push_back(placed.xy());
                }
                ASSERT_TRUE(isOver(placedExactly(mesh->centerOfMass, transform).xy(), contacts));
                ASSERT_TRUE(staysAtRest(*mesh, transform));
                ASSERT_FALSE(log.contains("still not stable"));
            }
        }
    }

    // Where a first drop left the coarse box: its first two contacts are opposite corners of the face it lies on.
    const Matrix atRest = {{{2.926981f, -0.6578619f, 2.98199e-15f, 0},
                            {0.6578619f, 2.926981f, 1.13624e-16f, 0},
                            {-7.227845e-9f, 5.111894e-9f, 3, 0},
                            {-3251.3789f, -804.74121f, -781, 1}}};
    log.clear();
    EXPECT_TRUE(staysAtRest(*modelMesh(coarseBox), atRest));
    EXPECT_TRUE(log.contains("completed successfully in 3 iterations"));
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
