/*
 * Compares the fast segment code with the slow distance formulas: first the voxels a segment
 * fills, then the test of a segment against a box, and last the search for free space in a model.
 * Random segments come from a fixed seed and join hand-picked awkward ones. Points closer to the
 * surface than a small tolerance are accepted either way, and several tests count both outcomes to
 * prove that the samples were not one-sided.
 */
#include "kvcore/supports/shapes/freespace.h"
#include "kvcore/supports/shapes/segmentspans.h"
#include "kvcore/supports/shapes/voxelize.h"

#include "segmentcases.h"
#include "support/coretest.h"
#include "support/volumes.h"

namespace kelvane::test {
namespace {

constexpr VoxelBox kAroundZero{{-512, -512, -128}, {512, 512, 128}};
constexpr double kTolerance = 1e-4;

ContainersSet voxelised(std::span<const SegmentDesc> segments, const VoxelBox& box = kAroundZero)
{
    ContainersSet volume = makeVolume(box);
    voxelizeSegments(volume, segments, {1, 1, 1});
    return volume;
}

// The point whose being inside decides a voxel. A span's ends are rounded and the last is left out, which makes that
// the point half a voxel to the right; an ellipsoid's are rounded outwards, so any point up to the next voxel counts.
Double3 samplePoint(const SegmentDesc& segment, Int3 voxel)
{
    Double3 point = voxel.as<double>();
    const bool swept = segment.kind == SegmentKind::Capsule || segment.kind == SegmentKind::Cone;
    // For voxel 5 a swept shape is sampled at 5.5. An ellipsoid is sampled at the point between 5
    // and 6 nearest its centre, the one most likely inside: 5.3 for a centre at 5.3, 6 for a
    // centre at 9.
    point.x = swept ? point.x + 0.5 : std::clamp<double>(segment.a.x, point.x, point.x + 1);
    return point;
}

// Rows are filled from their first to their last point inside, also across the waist of a cone.
bool mayBeFilled(const SegmentDesc& segment, Double3 point)
{
    // The hull is a wider allowance for cones and serves only to excuse surplus voxels; missing
    // ones are judged by the plain shape. Passing the point as both corners makes it a box without
    // size.
    return outsideBy(segment, point) < kTolerance ||
           (segment.kind == SegmentKind::Cone && outsideHullBy(segment, point, point) < kTolerance);
}

TEST(SegmentVoxels, AreThePointsInsideTheShape)
{
    const ScopedThreadCount threads(1);
    std::vector<SegmentDesc> segments = awkwardSegments();
    Dice dice;
    std::generate_n(std::back_inserter(segments), 40, [&] { return randomSegment(dice, 20, 12); });

    for (const SegmentDesc& segment : segments) {
        SCOPED_TRACE(describe(segment));
        const ContainersSet volume = voxelised({&segment, 1});
        const Box bounds = initSupportShape(segment).bounds;

        std::int64_t filled = 0, missing = 0, surplus = 0;
        // The three voxels of padding catch a fill that goes slightly beyond the bounds. Comparing
        // the total count with the filled count afterwards rules out voxels farther away.
        forEachVoxel({bounds.min.as<int>() - Int3::all(3), bounds.max.as<int>() + Int3::all(3)}, [&](Int3 voxel) {
            const Double3 point = samplePoint(segment, voxel);
            const bool solid = isSolid(volume, voxel);
            filled += solid;
            missing += !solid && outsideBy(segment, point) < -kTolerance;
            surplus += solid && !mayBeFilled(segment, point);
        });
        EXPECT_GT(filled, 0);
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(surplus, 0);
        EXPECT_EQ(countSolid(volume), filled);
    }
}

TEST(SegmentVoxels, LongThinSegmentFarFromTheOriginKeepsItsWidth)
{
    const SegmentDesc segment = SegmentDesc::cone({15000, -8000, 900}, {13500, -7100, -800}, {4, 4, 4}, 0.9f);
    const SupportShape shape = initSupportShape(segment);
    SegmentSpanList spans;
    // These rows lie at the cone's far end, some 1500 voxels from its first point in x, where
    // rounding errors along the axis would show most.
    shape.traits->rasterizeSpans(shape, spans, -7104, -800);

    int rows = 0;
    for (int row = 0; row < SegmentSpanList::kRows; ++row) {
        if (spans.start[row] >= spans.end[row])
            continue;
        // A row number holds y in its lowest three bits and z above them: row 10 is y = -7102, z =
        // -799.
        const auto at = [&](int x) { return outsideBy(segment, {x + 0.5, -7104.0 + row % 8, -800.0 + row / 8}); };
        // Spans exclude their end, so start and end - 1 must be inside while start - 1 and end are
        // outside. The slack of 0.01 radii is 0.04 voxels here.
        EXPECT_LT(std::max(at(spans.start[row]), at(spans.end[row] - 1)), 0.01);
        EXPECT_GT(std::min(at(spans.start[row] - 1), at(spans.end[row])), -0.01);
        ++rows;
    }
    EXPECT_GT(rows, 30);
}

TEST(SegmentVoxels, InteriorNeedsNoLeavesAndTheBoxClips)
{
    const SegmentDesc huge = SegmentDesc::capsule({0, 0, 0}, {0, 0, 50}, {1e12f, 2000, 2000});
    const ContainersSet flooded = voxelised({&huge, 1}, {{0, 0, 0}, {512, 512, 128}});
    EXPECT_EQ(countSolid(flooded), 512 * 512 * 128);
    // Blocks lying wholly inside are stored as full at the top level, so flooding the box must not
    // create any finer ones.
    EXPECT_EQ(flooded.level1.size() + flooded.level2.size(), 0u);

    // A segment beside the box, one whose coordinates exceed the range of int, and one that isn't
    // a number must all leave the volume empty.
    const SegmentDesc outside[] = {SegmentDesc::ellipsoid({-600, 0, 0}, {50, 50, 50}),
                                   SegmentDesc::ellipsoid({3e20f, 0, 0}, {50, 50, 50}),
                                   SegmentDesc::capsule({NAN, 0, 0}, {0, 0, 9}, {5, 5, 5})};
    EXPECT_EQ(countSolid(voxelised(outside)), 0);
}

TEST(SegmentVoxels, UnionDoesNotDependOnTheThreadCount)
{
    Dice dice;
    std::vector<SegmentDesc> segments(120);
    std::ranges::generate(segments, [&] { return randomSegment(dice, 100, 25); });

    ContainersSet oneByOne = makeVolume(kAroundZero);
    for (const SegmentDesc& segment : segments)
        ASSERT_EQ(oneByOne.combine(voxelised({&segment, 1})), kOk);

    for (const int count : {1, 5}) {
        const ScopedThreadCount threads(count);
        ContainersSet together = voxelised(segments);
        EXPECT_EQ(countSolid(together), countSolid(oneByOne));
        // Equal counts alone could hide different voxels. If merging the two volumes adds nothing
        // either, they are the same set.
        ASSERT_EQ(together.combine(oneByOne), kOk);
        EXPECT_EQ(countSolid(together), countSolid(oneByOne));
    }
}

TEST(SegmentBoxTest, AgreesWithTheDistanceToTheShape)
{
    Dice dice;
    std::vector<SegmentDesc> segments = awkwardSegments();
    std::generate_n(std::back_inserter(segments), 100, [&] { return randomSegment(dice, 10, 12); });

    int touching = 0, apart = 0;
    for (const SegmentDesc& segment : segments) {
        const SupportShape shape = initSupportShape(segment);
        for (int round = 0; round < 100; ++round) {
            const Double3 low = dice.point(-25, 15).as<double>(), high = low + dice.point(0, 16).as<double>();
            const double gap = outsideHullBy(segment, low, high);
            // So close to the surface, rounding to float may tip the answer either way.
            if (std::abs(gap) < 1e-3)
                continue;
            // The shape tests boxes in its own space, where the first end is the origin and
            // lengths are measured in radii.
            const Box box{normalised(segment, low).as<float>(), normalised(segment, high).as<float>()};
            ASSERT_EQ(shape.traits->intersectsBox(shape, box), gap < 0) << describe(segment) << ", gap " << gap;
            ++(gap < 0 ? touching : apart);
        }
    }
    EXPECT_GT(std::min(touching, apart), 1000);
}

TEST(FreeSpace, SegmentIsBlockedWhenItsVoxelsMeetTheModel)
{
    const ScopedThreadCount threads(1);
    // Specks, a sheet one voxel thick, and a solid with full blocks of both sizes.
    ContainersSet model = makeVolume({{-70, -70, -40}, {70, 70, 40}}, [](Int3 p) {
        return (p.x % 47 == 0 && p.y % 41 == 0 && p.z % 29 == 0) || (p.x + p.y == 75 && p.z > 0);
    });
    addBox(model, {{-67, -67, -43}, {3, 3, -5}});
    addBox(model, {{-3, 61, -35}, {67, 131, 3}});
    // Counted after both boxes are in, as the overlap check below depends on the complete model.
    const std::int64_t modelVoxels = countSolid(model);

    Dice dice;
    int free = 0, blocked = 0;
    for (int round = 0; round < 400; ++round) {
        SegmentDesc segment = randomSegment(dice, 45, 10);
        segment.a.y += 30, segment.b.y += 30;
        ContainersSet both = voxelised({&segment, 1});
        const std::int64_t segmentVoxels = countSolid(both);
        ASSERT_EQ(both.combine(model), kOk);

        // Shared voxels count once in the union: 1000 and 200 voxels that merge into 1150 have 50
        // in common.
        const bool overlaps = countSolid(both) < modelVoxels + segmentVoxels;
        // True means that the segment is free, hence the negation.
        ASSERT_EQ(rasterizeSegment(model, segment), !overlaps) << describe(segment);
        ++(overlaps ? blocked : free);
    }
    EXPECT_GT(std::min(free, blocked), 50);
}

TEST(FreeSpace, FullBlocksCountWhenTouchedAndOutsideIsFree)
{
    ContainersSet model = makeVolume(kAroundZero);
    addBox(model, {{64, 0, 0}, {128, 64, 32}});
    const auto pillarAt = [](float x) { return SegmentDesc::capsule({x, 30, -50}, {x, 30, 500}, {4, 4, 4}); };

    // The block covers x from 64 up to but not including 128, and the pillar's radius is 4. At 59
    // it reaches 63 and is free, at 60 it touches 64; at 131 it still reaches back to 127, at 132
    // only to 128.
    EXPECT_TRUE(rasterizeSegment(model, pillarAt(59)));
    EXPECT_FALSE(rasterizeSegment(model, pillarAt(60)));
    EXPECT_FALSE(rasterizeSegment(model, pillarAt(131)));
    EXPECT_TRUE(rasterizeSegment(model, pillarAt(132)));
    // Places beyond the volume, and a volume without any content, have nothing to collide with.
    EXPECT_TRUE(rasterizeSegment(model, pillarAt(5000)));
    EXPECT_TRUE(rasterizeSegment(ContainersSet(), pillarAt(0)));
}

} // namespace
} // namespace kelvane::test
