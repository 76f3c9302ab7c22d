/*
 * Follows ring supports from voxels to finished meshes. A height map holds the lowest solid voxel
 * of each column; together with a picture of surface normals it becomes a signed field, whose zero
 * line is marched, chained, lifted back to the surface, simplified and built into a wall. The
 * stages are first tested alone on small hand-made maps. The fixture then runs ringSupports on a
 * voxelized job, where heights and normals must cover the same columns. Further tests cover
 * replaced trees and rings, rejected parameters and the debug pictures.
 */
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/rings/ringbuilder.h"
#include "kvcore/supports/rings/ringsupports.h"

#include "support/coretest.h"
#include "support/images.h"
#include "support/scratchfolder.h"
#include "support/supportsjob.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace kelvane::test {
namespace {

using ::testing::FloatNear;
using ::testing::Pointwise;

// Equals normalPixel({0, 0, 1}): in these pictures a positive z means that the surface faces down.
constexpr std::uint32_t kFacingDown = 127u << 24 | 127u << 16;

// Packs x into the lowest byte, then y, z and a constant 127. The cast through an unsigned byte
// keeps a negative component from spreading its sign over the higher bytes: -1 becomes -127 and is
// stored as 129.
std::uint32_t normalPixel(Float3 unit)
{
    const auto byte = [](float c) { return std::uint32_t(std::uint8_t(std::int8_t(roundAway(c * 127)))); };
    return 127u << 24 | byte(unit.z) << 16 | byte(unit.y) << 8 | byte(unit.x);
}

TEST(HeightScan, BothKernelsLowerTheColumnsThatALeafShowsFirst)
{
    std::mt19937 random(7);
    std::vector<HeightScanKernels> variants{chooseHeightScanKernels({})};
    // The SSE4.1 variant is tested only where the processor can run it; the plain one is tested
    // everywhere.
    if (usableCpuFeatures().sse41)
        variants.push_back(chooseHeightScanKernels({.sse41 = true}));

    for (int round = 0; round < 200; ++round) {
        Block1 leaf;
        // Each plane holds one bit for each of the 64 columns, and the eight planes are stacked
        // upwards. About a third are left empty, so that columns are first met at different
        // depths.
        for (std::uint64_t& plane : leaf.planes)
            plane = random() % 3 == 0 ? 0 : std::uint64_t(random()) << 32 ^ random() ^ (round % 2 ? ~0ull : 0);
        std::array<std::int32_t, 64> start;
        for (std::int32_t& h : start)
            h = random() % 4 == 0 ? HeightMap::kNoHeight : std::int32_t(random() % 40) - 20;
        const std::int32_t z = std::int32_t(random() % 20) - 10;

        // A slow reference result. Only the first plane that shows a column counts, and it can
        // only lower the height: with z = -3, a column first seen in plane 2 gets -1, unless it
        // already was at -1 or below.
        std::array<std::int32_t, 64> expected = start;
        std::uint64_t seen = 0;
        for (int k = 0; k < 8; ++k)
            for (int bit = 0; bit < 64; ++bit)
                if ((leaf.planes[k] >> bit & 1) && !(seen >> bit & 1))
                    expected[bit] = std::min(expected[bit], z + k), seen |= 1ull << bit;

        for (const HeightScanKernels& kernels : variants) {
            // Aligned to 16 bytes, as aligned SSE loads and stores require.
            alignas(16) std::array<std::int32_t, 64> heights = start;
            // The return value tells whether this leaf showed all 64 columns, whether or not their
            // heights were lowered.
            EXPECT_EQ(kernels.scanLeaf(leaf, z, heights.data()), seen == ~0ull);
            EXPECT_EQ(heights, expected);
            // Acts like a leaf whose lowest plane is full: no column may stay above z.
            kernels.fillAll(z, heights.data());
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ(heights[i], std::min(expected[i], z));
        }
    }
}

// A job of two models at ten voxels per millimetre in each direction, already voxelized and with
// its height map built. Trees are not generated here; tests that need them call generate()
// themselves. The ring height of 3.5 mm lies above the undersides of both models.
struct RingJob : CoreTest, SupportsJob {
    // A table whose top overhangs its legs, off the plate's centre; ids 1 and 2.
    RingJob()
    {
        parameters.voxelsPerMmX = parameters.voxelsPerMmY = 10;
        parameters.layersPerMm = 10;
        add(table({-2, -1, 0}, {4, 2, 3}, 0.6f), Matrix::translation({5, -3, 0}) * onPlate());
        add(box({0, 0, 2}, {2, 2, 4}), Matrix::translation({-8, 4, 0}) * onPlate());
        search();
        EXPECT_EQ(buildHeightmap(heights, context.containers), kOk);
    }

    // Straight down wherever a column has something of the model, as the GPU would render them: the table lies on
    // the negative side of the voxels' x, the box on the positive.
    std::vector<std::uint32_t> normalsFacingDown(std::uint8_t modelId) const
    {
        std::vector<std::uint32_t> normals;
        for (std::int32_t y = 0; y < heights.size.y; ++y)
            for (std::int32_t x = 0; x < heights.size.x; ++x) {
                // x counts from the edge of the voxel box, so the origin is added before the sign
                // is tested. Model 1 takes the negative columns, and any other id takes the rest.
                const bool ofModel = (context.containers.box().origin.x + x < 0) == (modelId == 1);
                normals.push_back(heights.at({x, y}) != HeightMap::kNoHeight && ofModel ? kFacingDown : 0);
            }
        return normals;
    }

    std::size_t ringsOf(std::int32_t modelId) const
    {
        return std::ranges::count(context.ringMeshes, modelId, [](const auto& ring) { return ring->ringModelId; });
    }

    HeightMap heights;
    RingSupportParameters ring{.height = 3.5f,
                               .overhangAngle = 60,
                               .lift = 0.2f,
                               .flareWidth = 0.5f,
                               .simplificationTolerance = 0.5f,
                               .stepHeight = 0.5f,
                               .wallSegmentLength = 1,
                               .flareExponent = 2};
};

TEST_F(RingJob, HeightsAreTheLowestSolidVoxelOfEachColumn)
{
    const VoxelBox& box = context.containers.box();
    ASSERT_EQ(heights.size, box.size().xy());
    int covered = 0;
    for (std::int32_t y = 0; y < heights.size.y; ++y) {
        for (std::int32_t x = 0; x < heights.size.x; ++x) {
            std::int32_t lowest = HeightMap::kNoHeight;
            // Walks each column upwards and stops at the first solid voxel, found either in a
            // completely full leaf or by its bit in a partly filled one.
            for (std::int32_t z = box.origin.z; z < box.end.z && lowest == HeightMap::kNoHeight; ++z) {
                const Int3 voxel = box.origin + Int3{x, y, z - box.origin.z};
                const LeafView leaf = context.containers.leafAt(voxel);
                if (leaf.state == BlockState::Full || (leaf.bits && leaf.bits->test(Block1::positionOf(voxel))))
                    lowest = z;
            }
            ASSERT_EQ(heights.at({x, y}), lowest) << x << ", " << y;
            covered += lowest != HeightMap::kNoHeight;
        }
    }
    // The table top spans 6 by 3 mm at 100 columns per square millimetre. Asking for half of that
    // keeps the test from passing on a nearly empty map.
    EXPECT_GT(covered, 6 * 3 * 100 / 2);

    HeightMap plain;
    ASSERT_EQ(buildHeightmap(plain, context.containers, chooseHeightScanKernels({})), kOk);
    EXPECT_EQ(plain.values, heights.values);
    const HeightRange range = heightRange(heights);
    EXPECT_TRUE(range.anyEmpty);
    // The legs of the table stand on the plate.
    EXPECT_EQ(range.lowest, context.settings.plateZ);
}

// With a = 100 - height and b = facing - 63, the cases fit this rule: if neither is negative the
// field is the root of a * b, otherwise it is the least of a, b and minus the root of |a * b|. For
// height 200 facing 127, a is -100 and b is 64, so -100 wins over -80. For height 110, -25.3 wins
// over -10. An empty column gets -1024.
TEST(RingField, IsPositiveWhereTheSurfaceFacesDownBelowTheLimit)
{
    struct Case {
        std::int32_t height;
        std::int8_t facing; // against a threshold of 63 at 60 degrees
        float expected;
    };
    const Case cases[] = {
        {HeightMap::kNoHeight, 127, -1024},
        {90, 127, std::sqrt(640.0f)},
        {100, 127, 0},
        {110, 127, -std::sqrt(640.0f)},
        {200, 127, -100},
        {90, 63, 0},
        {90, 30, -33},
        {96, 67, 4},
        {99, 73, std::sqrt(10.0f)},
        {0, -128, -191},
        {-5000, 127, std::sqrt(64.0f * 5100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << ", " << int(c.facing));
        HeightMap map;
        map.size = {1, 1};
        map.values = {c.height};
        // Only the z byte matters here. The value goes through an unsigned byte so that -128 does
        // not spill into the byte above.
        const std::uint32_t normal[] = {std::uint32_t(std::uint8_t(c.facing)) << 16 | 127u << 24};
        FieldMap field;
        ASSERT_EQ(convertToField(map, normal, 100, 60, field), kOk);
        EXPECT_FLOAT_EQ(field.values[0], c.expected);
    }
    HeightMap map{{{2, 1}, {1, 2}}};
    FieldMap field;
    // Two columns but one normal: the sizes must match.
    EXPECT_EQ(convertToField(map, std::vector<std::uint32_t>(1), 100, 60, field), kInvalidArg);
}

// The three steps depend on each other: marching fills the graph, chaining links what it holds,
// and only then can whole contours be read out.
std::vector<Contour> contoursOf(const FieldMap& field)
{
    ContourGraph graph;
    marchContours(field, graph);
    chainContours(graph);
    return extractContours(graph);
}

FieldMap fieldOf(Int2 size, std::initializer_list<float> values)
{
    return {size, std::vector<float>(values)};
}

TEST(RingContours, CloseAtTheBorderAndRunCounterClockwise)
{
    // Positive in the top left corner, across two sides of the map.
    FieldMap field{{6, 5}, std::vector<float>(30, -5)};
    for (const Int2 p : {Int2{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}})
        field.at(p) = 5;
    const std::vector<Contour> contours = contoursOf(field);
    ASSERT_EQ(contours.size(), 1u);
    double area = 0;
    // The shoelace sum without its factor of one half, as only the sign matters; j trails i by one
    // and starts at the last point, which closes the loop. A positive sum means counterclockwise.
    for (std::size_t i = 0, j = contours[0].size() - 1; i < contours[0].size(); j = i++) {
        const Float2 a = contours[0][j], b = contours[0][i];
        area += double(a.x) * b.y - double(b.x) * a.y;
        // The positive region touches the border, so the contour has to close outside the samples,
        // by at most one column or row.
        EXPECT_TRUE(a.x >= -1 && a.y >= -1 && a.x <= 6 && a.y <= 5);
    }
    EXPECT_GT(area, 0);
}

TEST(RingContours, ASaddleJoinsItsInsideCornersOnlyWhenItsMeanIsPositive)
{
    // The positive corners lie on a diagonal. A mean of (3 - 1 - 1 + 3) / 4 = 1 joins them into
    // one contour, while the next line has a mean of exactly 0, which keeps them apart. The last
    // two lines repeat this for the other diagonal.
    EXPECT_EQ(contoursOf(fieldOf({2, 2}, {3, -1, -1, 3})).size(), 1u);
    EXPECT_EQ(contoursOf(fieldOf({2, 2}, {1, -1, -1, 1})).size(), 2u);
    EXPECT_EQ(contoursOf(fieldOf({2, 2}, {-3, 1, 1, -3})).size(), 2u);
    EXPECT_EQ(contoursOf(fieldOf({2, 2}, {-1, 3, 3, -1})).size(), 1u);
}

TEST(RingContours, AreLiftedOnlyFromColumnsThatHaveASurface)
{
    // The left column of the map has a surface at 10, the right one has none. Blending in the
    // empty side would spoil both height and normal, even for the point at x = 0.9, which lies
    // much closer to it.
    HeightMap heights{{{2, 2}, {10, HeightMap::kNoHeight, 10, HeightMap::kNoHeight}}};
    const std::uint32_t tilted = normalPixel(normalize(Float3{0, 0.6f, 0.8f}));
    const std::vector<std::uint32_t> normals{tilted, 0, tilted, 0};
    const Contour contour{{-0.5f, 0}, {0.5f, 0}, {0.9f, 0.5f}};
    const std::vector<VertexPositionNormal> lifted = liftContour(heights, normals, contour, {100, -20}, 0);
    ASSERT_EQ(lifted.size(), 3u);
    for (const VertexPositionNormal& point : lifted)
        EXPECT_EQ(point.position.z, 10);
    EXPECT_EQ(lifted[1].position.xy(), (Float2{100.5f, -20}));
    // The tolerance leaves room for rounding to bytes: 0.6 is stored as 76 / 127, or about 0.598.
    EXPECT_LT(length(unpackNormal(lifted[1].normal) - Float3{0, 0.6f, 0.8f}), 0.01f);
    EXPECT_EQ(lifted[2].normal, lifted[1].normal);
}

TEST(RingContours, ToleranceZeroDropsOnlyPointsOnTheLineOfTheirNeighbours)
{
    std::vector<VertexPositionNormal> contour;
    // Of the seven points only {1, 0, 0} lies exactly between its neighbours. {1, 2, 0.01} looks
    // straight from above, but the line there passes at a height of 0.125, so the test must work
    // in three dimensions.
    for (const Float3 p : {Float3{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0.25f}, {1, 2, 0.01f}, {0, 2, 0}})
        contour.push_back({p});
    std::vector<VertexPositionNormal> simplified = contour;
    simplifyContour(simplified, 0);
    std::vector<Float3> kept;
    for (const VertexPositionNormal& point : simplified)
        kept.push_back(point.position);
    EXPECT_EQ(kept, (std::vector<Float3>{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0.25f}, {1, 2, 0.01f}, {0, 2, 0}}));

    // The points {2, 1, 0} and {1, 2, 0.01} are only about 0.12 off their lines, so they go as
    // well and the four corners remain.
    simplifyContour(contour, 0.2f);
    EXPECT_EQ(contour.size(), 4u);
}

TEST_F(RingJob, RingsReplaceTheModelsTreesBelowTheirHeightAndEarlierRings)
{
    generate();
    const auto tipsOf = [&](std::uint8_t modelId) {
        std::vector<float> heights;
        for (const sSupportTree& tree : graph().trees())
            for (const sSupportTip& tip : tree.tips)
                if (tip.anchor.modelId == modelId)
                    heights.push_back(tip.headEnd.z);
        return heights;
    };
    // Without tips on the table beforehand, the check that the low ones are gone would prove
    // nothing.
    ASSERT_FALSE(tipsOf(1).empty());
    const std::size_t otherTips = tipsOf(2).size();
    ASSERT_EQ(ringSupports(1, context, ring, normalsFacingDown(1), L""), kOk);
    EXPECT_EQ(ringsOf(1), 1u);
    EXPECT_EQ(context.ringMeshes[0]->contourTag, -1);
    // The ring height is in millimetres above the plate, and the tips are in voxels: 3.5 mm make
    // 35.
    const float level = float(context.settings.plateZ) + ring.height * 10;
    EXPECT_TRUE(std::ranges::all_of(tipsOf(1), [&](float z) { return z > level; }));
    EXPECT_EQ(tipsOf(2).size(), otherTips);
    EXPECT_TRUE(std::ranges::count(context.meshes, context.ringMeshes[0]));

    // Under the whole footprint of the table, in the scene's millimetres.
    const Box bounds = context.ringMeshes[0]->bounds;
    // The table reaches from -2 to 4 in x and was moved by 5, so its edge lies at 3; the flare
    // widens the ring by another 0.5. The same sum for y gives -3 + 2 + 0.5.
    EXPECT_NEAR(bounds.min.x, 5 - 2 - 0.5f, 0.4f);
    EXPECT_NEAR(bounds.max.y, -3 + 2 + 0.5f, 0.4f);
    EXPECT_NEAR(bounds.min.z, -40, 1e-3f);

    ASSERT_EQ(ringSupports(2, context, ring, normalsFacingDown(2), L""), kOk);
    // Building the rings of model 1 again replaces its earlier ring and leaves that of model 2 in
    // place.
    ASSERT_EQ(ringSupports(1, context, ring, normalsFacingDown(1), L""), kOk);
    EXPECT_EQ(ringsOf(1), 1u);
    EXPECT_EQ(ringsOf(2), 1u);
    EXPECT_EQ(context.ringMeshes.size(), 2u);
}

using RingHeights = CoreTest;

TEST_F(RingHeights, AreMillimetresHoweverManyLayersMakeAVoxel)
{
    // Ten voxels a millimetre upwards in both jobs: the rings must not tell them apart.
    const struct {
        // If the height were converted with layers instead of voxels, 2 mm in the second job would
        // become 40 voxels, or 4 mm, and the underside at 3 mm would wrongly get a ring too.
        double layersPerMm, layersPerVoxel;
    } jobs[] = {{10, 1}, {20, 2}};
    for (const auto& [layersPerMm, layersPerVoxel] : jobs) {
        SCOPED_TRACE(testing::Message() << layersPerVoxel << " layers a voxel");
        SupportsJob job;
        job.parameters.voxelsPerMmX = job.parameters.voxelsPerMmY = 10;
        job.parameters.layersPerMm = layersPerMm;
        job.parameters.layersPerVoxel = layersPerVoxel;
        // Undersides 1 mm and 3 mm above the plate, on either side of the ring height.
        job.add(box({4, -2, 1}, {8, 2, 2}));
        job.add(box({-8, -2, 3}, {-4, 2, 4}));
        job.search();
        HeightMap heights;
        ASSERT_EQ(buildHeightmap(heights, job.context.containers), kOk);
        std::vector<std::uint32_t> normals(heights.values.size());
        for (std::int32_t y = 0; y < heights.size.y; ++y)
            for (std::int32_t x = 0; x < heights.size.x; ++x)
                normals[std::size_t(y) * heights.size.x + x] =
                    heights.at({x, y}) != HeightMap::kNoHeight ? kFacingDown : 0;

        RingSupportParameters ring = defaultRingParameters(2);
        ring.lift = 0.2f;
        ring.stepHeight = 0.5f;
        ASSERT_EQ(ringSupports(1, job.context, ring, normals, L""), kOk);
        ASSERT_EQ(job.context.ringMeshes.size(), 1u) << "only the lower underside gets a ring";
        const SupportMesh& mesh = *job.context.ringMeshes[0];
        // The ring belongs to the low box, which starts at x = 4; the high one lies on the
        // negative side.
        EXPECT_GT(mesh.bounds.min.x, 3);

        // The cap 0.2 mm above the underside, and the wall down to the plate in three steps of 0.4 mm.
        std::vector<float> levels;
        // Scene heights count from the middle of the build volume, so half its height is added to
        // put the plate at 0. The top level is 1 + 0.2 = 1.2 mm, which at no more than 0.5 mm a
        // step needs three steps.
        for (const VertexPositionNormal& vertex : mesh.vertices)
            levels.push_back(vertex.position.z + float(env.buildSize().z / 2));
        std::ranges::sort(levels);
        // Expects a to be the smaller value, hence the sort before it. Levels that differ only by
        // rounding merge into one.
        const auto same = [](float a, float b) { return b - a < 1e-3f; };
        levels.erase(std::unique(levels.begin(), levels.end(), same), levels.end());
        EXPECT_THAT(levels, Pointwise(FloatNear(1e-3f), {0.0f, 0.4f, 0.8f, 1.2f}));
    }
}

TEST_F(RingJob, ARingsContourKeepsTheNormalsOfTheSurface)
{
    std::vector<std::uint32_t> normals = normalsFacingDown(2);
    // Still steep enough to count as facing down: 0.8 is stored as 102, above the threshold of 63
    // at 60 degrees.
    const std::uint32_t tilted = normalPixel(normalize(Float3{0.6f, 0, 0.8f}));
    std::ranges::replace(normals, kFacingDown, tilted);
    ASSERT_EQ(ringSupports(2, context, ring, normals, L""), kOk);
    ASSERT_EQ(context.ringMeshes.size(), 1u);
    for (const VertexPositionNormal& point : context.ringMeshes[0]->ringContour)
        EXPECT_LT(length(unpackNormal(point.normal) - Float3{0.6f, 0, 0.8f}), 0.01f);
}

TEST_F(RingJob, ParametersThatBuildNoWallLeaveTheRingsAsTheyWere)
{
    ASSERT_EQ(ringSupports(1, context, ring, normalsFacingDown(1), L""), kOk);
    // Model 1 already has a ring, so a call that cleared the old rings before checking its
    // parameters would be noticed.
    const SupportMeshList before = context.ringMeshes;
    const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    // Both values set the spacing of the wall's points, so they must be finite and greater than
    // zero.
    for (float RingSupportParameters::*field :
         {&RingSupportParameters::stepHeight, &RingSupportParameters::wallSegmentLength})
        for (const float value : {0.0f, -1.0f, nan, infinity}) {
            RingSupportParameters bad = ring;
            bad.*field = value;
            EXPECT_EQ(ringSupports(1, context, bad, normalsFacingDown(1), L""), kInvalidArg);
        }
    // For these four only NaN is tried; the test makes no statement about zero, negative or
    // infinite values.
    for (float RingSupportParameters::*field : {&RingSupportParameters::height, &RingSupportParameters::overhangAngle,
                                                &RingSupportParameters::lift, &RingSupportParameters::flareWidth}) {
        RingSupportParameters bad = ring;
        bad.*field = nan;
        EXPECT_EQ(ringSupports(1, context, bad, normalsFacingDown(1), L""), kInvalidArg);
    }
    EXPECT_EQ(context.ringMeshes, before);
}

TEST_F(RingJob, NothingFacingDownBelowTheHeightBuildsNothing)
{
    generate();
    const std::size_t tips = tipCount();
    // The box's underside is 2 mm above the plate, so nothing of it lies below this height.
    // Finding no contour is reported as kFalse and leaves the trees untouched.
    ring.height = 1.5f;
    EXPECT_EQ(ringSupports(2, context, ring, normalsFacingDown(2), L""), kFalse);
    EXPECT_TRUE(log.contains("ringSupports failed, no suitable support contours were found"));
    ring.height = 3.5f;
    // A normal of 0 has no downward part, so the whole field is negative even though the height
    // would suffice.
    EXPECT_EQ(ringSupports(1, context, ring, std::vector<std::uint32_t>(heights.values.size()), L""), kFalse);
    EXPECT_TRUE(context.ringMeshes.empty());
    EXPECT_EQ(tipCount(), tips);
    EXPECT_EQ(ringSupports(1, context, ring, std::vector<std::uint32_t>(3), L""), kInvalidArg);
    EXPECT_TRUE(log.hasFailure("convertToField"));
}

TEST(RingPictures, HeightsSpreadOverTheGreysEvenWhenAllLieBelowZero)
{
    const ScratchFolder folder;
    constexpr std::int32_t none = HeightMap::kNoHeight;
    HeightMap heights;
    heights.size = {4, 2};
    heights.values = {-40, -31, -22, -10, none, -25, -40, -10};
    const std::wstring path = folder.path() + L"/heights.png";
    ASSERT_EQ(dbgWriteHeightPng(heights, path), kOk);

    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    const Bytes png{std::istreambuf_iterator<char>(file), {}};
    const Image8 picture = decodePlainPng(png);
    ASSERT_EQ(picture.size(), heights.size);
    // The lowest surface brightest, one grey step above the highest, empty columns black.
    const auto grey = [](std::int32_t h) {
        // The scale runs from one above the highest surface, -9, over 31 steps. Thus -40 gives 255
        // and -10 gives 8, which still differs from the 0 of an empty column.
        return h == none ? 0 : int(std::lround((-9.0f - float(h)) * 255.0f / 31.0f));
    };
    for (std::size_t i = 0; i < heights.values.size(); ++i)
        EXPECT_EQ(int(picture.pixels()[i]), grey(heights.values[i])) << i;
}

TEST_F(RingJob, AFailingPictureIsToldByItsWriterAndThenByTheRings)
{
    const struct {
        const char* picture;
        std::vector<std::string> afterTheWriter;
    } cases[] = {{"heights_cpu.png", {"dbgWriteHeightPng", "ringSupports"}}, {"normals_gpu.png", {"ringSupports"}}};
    for (const auto& [picture, afterTheWriter] : cases) {
        SCOPED_TRACE(picture);
        const ScratchFolder folder;
        // A folder that already bears the picture's name makes writing the file fail.
        std::filesystem::create_directory(std::filesystem::path(folder.path()) / picture);
        log.clear();
        EXPECT_TRUE(failed(ringSupports(1, context, ring, normalsFacingDown(1), folder.path())));
        std::vector<std::string> failures = log.failures();
        ASSERT_FALSE(failures.empty());
        // The first failure comes from wherever writing broke down and is not compared; the rest
        // must follow in order from the inside out.
        failures.erase(failures.begin());
        EXPECT_EQ(failures, afterTheWriter);
        // A picture that cannot be written stops the rings as well.
        EXPECT_TRUE(context.ringMeshes.empty());
    }
}

TEST_F(RingJob, ADebugFolderGetsPicturesOfHeightsAndNormals)
{
    const ScratchFolder folder;
    // A debug folder that does not exist is no error: no pictures are written and the folder is
    // not created.
    ASSERT_EQ(ringSupports(1, context, ring, normalsFacingDown(1), folder.path() + L"/none"), kOk);
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(folder.path())));
    ASSERT_EQ(ringSupports(1, context, ring, normalsFacingDown(1), folder.path()), kOk);
    for (const char* name : {"heights_cpu.png", "normals_gpu.png"})
        EXPECT_GT(std::filesystem::file_size(std::filesystem::path(folder.path()) / name), 100u) << name;
}

} // namespace
} // namespace kelvane::test
