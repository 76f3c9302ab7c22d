/*
 * Rasterizes triangles into a voxel volume and compares the blocks with a slow computation of the
 * same rule. expectCoverageRule fills one volume through rasterizeTriangles and another through
 * addExpected, which halves long triangles, warps the corners and asks Coverage about the voxels
 * around them. Both paths read the fixture's warp, so a test that changes it has to do so before
 * the call. The last tests check voxel counts and statuses directly.
 */
#include "kvcore/slicing/main/rasterizer.h"
#include "support/coretest.h"
#include "support/shapes.h"
#include "support/volumes.h"

#include <random>

namespace kelvane::test {
namespace {

using Corners = std::array<Double3, 3>;

// The coverage rule for one short triangle, the slow way: prisms as lists of faces, the rim as cylinders and spheres.
class Coverage {
public:
    // Corners are kept relative to the voxel nearest the centroid, so the arithmetic works on
    // small numbers wherever the triangle lies; covers shifts its voxel by the same anchor.
    explicit Coverage(const Corners& corners)
        : anchor_(nearestVoxel(((corners[0] + corners[1] + corners[2]) / 3).as<float>()))
    {
        for (int i = 0; i < 3; ++i)
            t_[i] = corners[i] - anchor_.as<double>();
        const Double3 n = normalize(cross(t_[1] - t_[0], t_[2] - t_[0]));
        const auto outward = [&](int i) { return normalize(cross(t_[(i + 1) % 3] - t_[i], n)); };
        Corners grown = t_;
        for (int i = 0; i < 3 && n != Double3{}; ++i) {
            // Two unit normals add up to twice the cosine of half the angle between them, so
            // dividing by half that length moves both adjoining edges out by kRadius. At a right
            // angle the sum is 1.414 long and the corner moves 0.5 / 0.707 = 0.707.
            const Double3 sum = outward(i) + outward((i + 2) % 3);
            grown[i] += normalize(sum) * (kRadius / (length(sum) / 2));
        }
        outer_ = prism(grown, n * kRadius);
        // The inner prism gets thinner as the triangle tilts: its half thickness is 0.5 with the
        // normal along an axis, and 0.354 with the normal midway between two axes.
        inner_ = prism(t_, n * (kRadius * std::max({std::abs(n.x), std::abs(n.y), std::abs(n.z)})));
    }

    // A voxel has to lie in the outer prism, and also in the inner one or near the rim. For a line
    // or a point both prisms are empty: the outer test is then skipped and only the rim decides.
    bool covers(Int3 voxel) const
    {
        const Int3 q = voxel - anchor_;
        return (outer_.empty() || inRowRange(outer_, q)) && (inRowRange(inner_, q) || isNear(q.as<double>()));
    }

private:
    // Slightly over half a voxel, so that a distance of exactly 0.5 counts: a flat triangle at z
    // 3.5 covers layers 3 and 4.
    static constexpr double kRadius = 0.500001;
    // The float just above 1e-6.
    static constexpr double kLeast = 1.0000001111620804e-6;
    static constexpr double kTie = 1e-9;

    struct Face {
        Double3 p, e, f;
        bool triangular;
    };

    static std::vector<Face> prism(const Corners& t, Double3 h)
    {
        const auto [a, b, c] = t;
        if (lengthSquared(cross(b - a, c - b)) < kLeast)
            return {};
        return {{a + h, b - a, c - a, true},
                {a - h, b - a, c - a, true},
                {a - h, b - a, h * 2, false},
                {b - h, c - b, h * 2, false},
                {c - h, a - c, h * 2, false}};
    }

    // Follows the row through q along x and solves where it meets each face. The prism is convex,
    // so what lies between the first and the last hit is inside. A row without a hit leaves first
    // above last, and the answer is false.
    static bool inRowRange(const std::vector<Face>& faces, Int3 q)
    {
        int first = INT32_MAX, last = INT32_MIN;
        for (const auto& [p, e, f, triangular] : faces) {
            const double det = e.y * f.z - e.z * f.y, dy = q.y - p.y, dz = q.z - p.z;
            // A face almost parallel to x has no single crossing with the row; the other faces
            // bound the run.
            if (std::abs(det) <= kLeast)
                continue;
            const double s = (f.z * dy - f.y * dz) / det, t = (e.y * dz - e.z * dy) / det;
            // Compared in single precision; a row that runs along the rim of a face hits it, whatever the rounding.
            const auto atLeastZero = [](double value) { return float(value) >= 0 || value >= -kTie; };
            const auto atMostOne = [](double value) { return float(value) <= 1 || value <= 1 + kTie; };
            if (atLeastZero(s) && atLeastZero(t) && (triangular ? atMostOne(s + t) : atMostOne(s) && atMostOne(t))) {
                // Rounding the ends makes walls across x thick: a plane at x = 3 has its ends at
                // 2.499999 and 3.500001, which give voxels 2 to 4.
                const int x = roundToEven(float(p.x + s * e.x + t * f.x));
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
        return first <= q.x && q.x <= last;
    }

    bool isNear(Double3 q) const
    {
        for (int i = 0; i < 3; ++i) {
            const Double3 edge = t_[(i + 1) % 3] - t_[i], offset = q - t_[i];
            // For an edge of length zero this is not a number, both comparisons with it fail, and
            // only the sphere around the corner counts.
            const double axial = dot(offset, edge) / lengthSquared(edge);
            if (lengthSquared(offset) <= kRadius * kRadius ||
                (axial >= 0 && axial <= 1 && length(cross(offset, edge)) <= kRadius * length(edge)))
                return true;
        }
        return false;
    }

    Int3 anchor_;
    Corners t_;
    std::vector<Face> outer_, inner_;
};

class Rasterizer : public CoreTest {
protected:
    static constexpr VoxelBox kGrid{{-512, -512, -128}, {512, 512, 128}};

    // One voxel to the millimetre, on a plate of a power of two so that the identity warp rounds nothing.
    static QuadraticWarp warpOf(const CalibrationGrid& grid) { return {grid, {1, 1}, {1024, 1024}}; }

    Status rasterize(const Triangles& triangles)
    {
        const auto mesh = std::make_shared<TriangleMesh>(VisualKind::Model);
        for (const Triangle& triangle : triangles)
            appendFlatTriangle(*mesh, triangle);
        TransformedTriangleStream stream;
        stream.add(mesh, {});
        volume = makeVolume(kGrid);
        const Status status = rasterizeTriangles(stream, volume, Double3::all(1), warp, {}, cancel);
        volume.markParentsMixed();
        return status;
    }

    void addExpected(ContainersSet& expected, const Corners& t) const
    {
        const auto edge = [&](int i) { return lengthSquared((t[(i + 1) % 3] - t[i]).xy()); };
        const int i = edge(1) > edge(0) ? (edge(2) > edge(1) ? 2 : 1) : (edge(2) > edge(0) ? 2 : 0);
        // 576 is 24 squared: an edge of exactly 24 voxels in x and y stays whole, a longer one is
        // halved. Height does not count here, and the warp below leaves z alone.
        if (edge(i) > 576) {
            for (const int replaced : {i, (i + 1) % 3}) {
                Corners half = t;
                half[replaced] = (t[i] + t[(i + 1) % 3]) / 2;
                addExpected(expected, half);
            }
            return;
        }
        Corners w = t;
        for (Double3& corner : w)
            corner = {warp(corner.xy()).x, warp(corner.xy()).y, corner.z};
        // The search goes one voxel beyond the rounded bounds. The end is exclusive, so a maximum
        // of 9 gives an end of 11, and voxel 10 is the last one tested.
        const VoxelBox around{max(nearestVoxel(min(min(w[0], w[1]), w[2])) - Int3::all(1), kGrid.origin),
                              min(nearestVoxel(max(max(w[0], w[1]), w[2])) + Int3::all(2), kGrid.end)};
        const Coverage coverage(w);
        addLeafVoxels(expected, around, [&](Int3 p) { return coverage.covers(p); });
    }

    void expectCoverageRule(const Triangle& t)
    {
        ASSERT_EQ(rasterize({t}), kOk);
        ContainersSet expected = makeVolume(kGrid);
        addExpected(expected, {t[0].as<double>(), t[1].as<double>(), t[2].as<double>()});
        expected.markParentsMixed();
        EXPECT_TRUE(sameBlocks(volume, expected)) << countSolid(volume) << " voxels, not " << countSolid(expected);
    }

    QuadraticWarp warp = warpOf(kIdentityGrid);
    CancelFlag cancel = false;
    ContainersSet volume;
};

TEST_F(Rasterizer, AlignedAndDegenerateTrianglesFollowTheCoverageRule)
{
    const std::pair<const char*, Triangle> cases[] = {
        {"in a layer", {{{-5, -5, 3}, {9, -5, 3}, {-5, 9, 3}}}},
        {"between two layers", {{{-5, -5, 3.5f}, {9, -5, 3.5f}, {-5, 9, 3.5f}}}},
        {"across x", {{{2.5f, -5, -5}, {2.5f, 9, -5}, {2.5f, 0, 40}}}},
        {"across y", {{{-5, -2, -5}, {9, -2, -5}, {0, -2, 9}}}},
        {"at 45 degrees", {{{-6, -6, -6}, {6, -6, -6}, {0, 6, 6}}}},
        {"the longest unsplit", {{{0, 0, 0}, {24, 0, 1}, {12, 7, 9}}}},
        {"a line", {{{-4, -2, 0}, {4, 2, 2}, {12, 6, 4}}}},
        {"a point", {{{1.2f, 2.2f, 3.2f}, {1.2f, 2.2f, 3.2f}, {1.2f, 2.2f, 3.2f}}}},
        {"over the last corner", {{{490, 500, 120}, {540, 505, 125}, {500, 530, 140}}}},
        {"over the first corner", {{{-490, -500, -120}, {-540, -505, -125}, {-500, -530, -140}}}},
    };
    for (const auto& [name, triangle] : cases) {
        SCOPED_TRACE(name);
        expectCoverageRule(triangle);
        // Two empty volumes would also be equal, so the case must cover something.
        EXPECT_GT(countSolid(volume), 0);
    }
}

TEST_F(Rasterizer, RandomTrianglesFollowTheCoverageRuleThroughAWarp)
{
    const ScopedThreadCount threads(1);
    CalibrationGrid grid = kIdentityGrid;
    grid[4] = {0.56f, 0.47f};
    grid[8] = {0.97f, 1.02f};
    warp = warpOf(grid);

    std::mt19937 random(7);
    const auto within = [&](Float3 reach) {
        const auto unit = [&] { return float(random() % 20001) / 10000 - 1; };
        return Float3{unit(), unit(), unit()} * reach;
    };
    const Float3 shapes[] = {{0.7f, 0.7f, 0.7f}, {4, 4, 4}, {30, 30, 0.8f}, {25, 0.5f, 3}, {0.5f, 9, 30}, {18, 18, 9}};
    for (int count = 0; count < 180; ++count) {
        SCOPED_TRACE(count);
        // Centres reach up to 520 while the grid ends at 512, so a triangle may stick out of the
        // volume or miss it.
        const Float3 center = within({520, 520, 120}), reach = shapes[count % std::size(shapes)];
        expectCoverageRule({center + within(reach), center + within(reach), center + within(reach)});
    }
}

// Corners on whole and half voxels put rows exactly on edges, faces and the ends of runs, where rounding decides.
TEST_F(Rasterizer, TrianglesOnTheHalfVoxelLatticeFollowTheCoverageRule)
{
    const ScopedThreadCount threads(1);
    std::mt19937 random(11);
    // Gives multiples of a half from -reach to reach: for reach 1 the remainder runs from 0 to 4,
    // which gives -1, -0.5, 0, 0.5 and 1.
    const auto onLattice = [&](int reach) { return float(int(random() % (4 * reach + 1)) - 2 * reach) / 2; };
    for (int count = 0; count < 240; ++count) {
        SCOPED_TRACE(count);
        const int reach = 1 + count % 6;
        const Float3 center{onLattice(200), onLattice(200), onLattice(50)};
        Triangle triangle;
        for (Float3& corner : triangle) {
            corner = center + Float3{onLattice(reach), onLattice(reach), onLattice(reach)};
            // Some share a coordinate, so that edges and faces lie along the axes.
            if (count % 3 == 0)
                corner.z = center.z;
        }
        expectCoverageRule(triangle);
    }
}

TEST_F(Rasterizer, HugeTrianglesCostOnlyTheirPartInTheVolume)
{
    // The last triangle's upper edge rises from y 0 to 100 over 1e9 voxels in x and has reached 30
    // at the volume, so rows 0 to 30 are covered.
    const std::pair<Triangle, int> cases[] = {
        {{{{-1e8f, -1e8f, 5}, {1e8f, -1e8f, 5}, {0, 1e8f, 5}}}, 1024 * 1024},
        {{{{-9000, -9000, 5}, {9000, -9000, 5}, {0, 9000, 5}}}, 1024 * 1024},
        {{{{-1e8f, -1e8f, 900}, {1e8f, -1e8f, 900}, {0, 1e8f, 900}}}, 0},
        {{{{-3e8f, 0, 5}, {7e8f, 0, 5}, {7e8f, 100, 5}}}, 1024 * 31},
    };
    for (const auto& [triangle, voxels] : cases) {
        ASSERT_EQ(rasterize({triangle}), kOk);
        EXPECT_EQ(countSolid(volume), voxels);
    }
}

TEST_F(Rasterizer, CornerWithoutCoordinatesOnAnyThreadEndsTheStage)
{
    const ScopedThreadCount threads(4);
    // NaN is an invalid argument, while 3e9 is a finite number beyond the range of a 32-bit
    // integer and counts as too large.
    for (const auto& [value, expected] : {std::pair{NAN, kInvalidArg}, {3e9f, kVolumeTooLarge}}) {
        Triangles triangles = sphere({}, 10, 500);
        triangles[300][1].y = value;
        EXPECT_EQ(rasterize(triangles), expected);
    }
}

TEST_F(Rasterizer, CancellingReportsNoSuccess)
{
    cancel = true;
    EXPECT_EQ(rasterize(sphere({}, 10, 500)), kCancelled);
    EXPECT_EQ(countSolid(volume), 0);
    EXPECT_FALSE(log.contains("Rasterized successfully"));
}

} // namespace
} // namespace kelvane::test
