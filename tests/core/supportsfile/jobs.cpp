/*
 * Loads, saves and remaps stored support points and rings through memory streams, using a scene of
 * two slabs. Files are written by hand, loaded into the context and saved again, and the outcome
 * is read back either as bytes or as a list of owning models. The tests share one context, so
 * loads within a test build on each other: a load replaces the supports unless told to keep them,
 * and a failing one must leave them alone.
 */
#include "kvcore/supports/file/loadpoints.h"
#include "kvcore/supports/file/pointsfile.h"
#include "kvcore/supports/file/savepoints.h"
#include "kvcore/supports/rings/ringbuilder.h"

#include "support/coretest.h"
#include "support/pointsfiles.h"
#include "support/supportsjob.h"

#include <gmock/gmock.h>

namespace kelvane::test {
namespace {

using ::testing::ElementsAre;

// Two small slabs, 3 mm above the plate, with the ids 1 and 2.
struct StoredSupports : CoreTest, SupportsJob {
    StoredSupports()
    {
        parameters.voxelsPerMmX = parameters.voxelsPerMmY = 20;
        // The order of the two calls gives the ids, and the search comes after both so that it
        // knows both slabs.
        add(box({0, 0, 3}, {4, 3, 4}), Matrix::translation({-9, 2, 0}) * onPlate());
        add(box({0, 0, 3}, {4, 3, 4}), Matrix::translation({6, -5, 0}) * onPlate());
        search();
    }

    Status load(const std::string& bytes, std::vector<ModelIdPair> pairs = {}, LoadPointsOptions options = {})
    {
        MemoryStream stream(bytes);
        return loadPoints(context, stream, pairs, options);
    }

    // No model here has the id 255, so the default leaves out nothing.
    std::string save(std::uint8_t leftOut = 255)
    {
        MemoryStream stream;
        EXPECT_FALSE(failed(savePoints(context, stream, leftOut)));
        return stream.bytes;
    }

    static SupportPointsFile parse(const std::string& bytes)
    {
        MemoryStream stream(bytes);
        SupportPointsFile file;
        EXPECT_EQ(readPointsFile(stream, file), kOk);
        return file;
    }

    // The model of each point, and then, negated, that of each ring.
    static std::vector<int> owners(const std::string& bytes)
    {
        const SupportPointsFile file = parse(bytes);
        std::vector<int> ids;
        for (const sStoredSupportPoint& point : file.points)
            ids.push_back(point.anchor.modelId);
        // The id is unsigned, so it is converted before it is negated.
        for (const StoredRing& ring : file.rings)
            ids.push_back(-int(ring.modelId));
        return ids;
    }

    // As ringSupports would leave it: the corners are millimetres of the scene, 3 above the plate.
    void addNewRing(std::uint8_t modelId, Float2 min, Float2 max, float height = 3)
    {
        std::vector<VertexPositionNormal> contour;
        // The corners go once round the rectangle. Voxel positions have x and y negated, 20 voxels
        // to the millimetre and the plate at -40 mm, so the corner (-8, 2.5) at height 3 becomes
        // (160, -50, -740).
        for (const Float2 corner : {min, Float2{max.x, min.y}, max, Float2{min.x, max.y}})
            contour.push_back({Float3{-corner.x, -corner.y, height - 40} * 20, packNormal({0, 0, -1})});
        const RingSupportParameters ringParameters = parse(sample().bytes()).ringParameters;
        const auto ring = std::make_shared<SupportMesh>(SupportKind::Ring);
        ASSERT_EQ(buildRing(*ring, contour, context.settings, ringParameters), kOk);
        context.replaceModelRings(modelId, {ring}, ringParameters);
    }

    static HandWrittenPoints sample()
    {
        HandWrittenPoints file;
        file.settings.push_back(file.settings[0]);
        file.settings[1][5] = 0.3f; // a thinner body
        // The models are 1, 2 and 1. The second number is 1 for an automatic point and 2 for a
        // manual one, and the last picks the settings, so the first point keeps the thicker body.
        file.points = {{1, 1, {1, 1, 3}}, {2, 2, {3, 2, 3}, {0, 0, -1}, 1}, {1, 2, {3, 2, 3}, {0, 0, -1}, 1}};
        file.rings = {{2, {{0.5f, 0.5f, 3}, {2, 0.5f, 3}, {2, 2, 3}, {0.5f, 2, 3}}}};
        return file;
    }
};

TEST_F(StoredSupports, AreGrownWithTheirOwnSettingsAndSavedAgainByteForByte)
{
    ASSERT_EQ(load(sample().bytes()), kOk);
    EXPECT_EQ(save(), sample().bytes());

    ASSERT_EQ(graph().trees().size(), 3u);
    const auto bodyRadius = [](const sSupportTree& tree) {
        // Radii are in voxels, 20 to the millimetre: 9 is 0.45 mm and 6 is 0.3 mm.
        return std::ranges::find(tree.edges, EdgeRole::Body, &sSupportsGraphEdge::role)->segment.radii.x / 20;
    };
    EXPECT_FLOAT_EQ(bodyRadius(graph().trees()[0]), 0.45f);
    EXPECT_FLOAT_EQ(bodyRadius(graph().trees()[1]), 0.3f);
}

TEST_F(StoredSupports, PairsMovePointsAndRingsButOnlyPointsNeedOne)
{
    // The pairs are applied at once, not one after the other, or a point going from 1 to 2 would
    // end up at 1 again.
    ASSERT_EQ(load(sample().bytes(), {{2, 1}, {1, 2}}), kOk);
    EXPECT_THAT(owners(save()), ElementsAre(2, 1, 2, -1));
    // Without a pair for model 2 its point is dropped, while its ring stays where it was.
    ASSERT_EQ(load(sample().bytes(), {{1, 2}}), kOk);
    EXPECT_THAT(owners(save()), ElementsAre(2, 2, -2));
    // Model 9 doesn't exist, so both the point and the ring sent there are lost.
    ASSERT_EQ(load(sample().bytes(), {{1, 1}, {2, 9}}), kOk);
    EXPECT_THAT(owners(save()), ElementsAre(1, 1));
}

TEST_F(StoredSupports, KeepingAddsToTheSupportsAndANewRingTakesThePlaceOfLowOnes)
{
    HandWrittenPoints points = sample(), ring = sample();
    points.rings.clear();
    ring.points = {{1, 2, {1, 2.5f, 3}}};

    ASSERT_EQ(load(points.bytes()), kOk);
    ASSERT_EQ(load(ring.bytes(1), {}, {.keepExisting = true, .acceptOldVersions = true}), kOk);
    // The ring on model 2 replaces that model's point at (3, 2), even though the point lies
    // outside the ring. Both points of model 1 stay, and the new one joins them.
    EXPECT_THAT(owners(save()), ElementsAre(1, 1, 1, -2));
}

TEST_F(StoredSupports, SavingLeavesOutAModelOrTheAutomaticPointsOfUnlistedOnes)
{
    MemoryStream nothing, manual, listed;
    EXPECT_EQ(savePoints(context, nothing, 255), kFalse);
    // With nothing to save, the stream must not be touched at all.
    EXPECT_EQ(nothing.calls, 0);

    ASSERT_EQ(load(sample().bytes()), kOk);
    EXPECT_THAT(owners(save(2)), ElementsAre(1, 1));
    EXPECT_EQ(saveManualPoints(context, manual, std::vector<std::uint8_t>{2}), kOk);
    // With only model 2 listed, the automatic point of model 1 goes, but its manual point stays.
    // Listing model 1 instead loses nothing, as the point of model 2 is manual.
    EXPECT_THAT(owners(manual.bytes), ElementsAre(2, 1, -2));
    EXPECT_EQ(saveManualPoints(context, listed, std::vector<std::uint8_t>{1}), kOk);
    EXPECT_THAT(owners(listed.bytes), ElementsAre(1, 2, 1, -2));
}

TEST_F(StoredSupports, ABadFileCostsNoneOfThoseThatAreThere)
{
    HandWrittenPoints noBody = sample(), noStep = sample();
    noBody.settings[1][5] = 0;
    noStep.ringParameters[5] = 0;

    ASSERT_EQ(load(sample().bytes()), kOk);
    // The address is kept to show that a failed load doesn't even swap in a new builder; the
    // supports may be replaced only after the whole file has been accepted.
    const SupportsBuilder* builder = context.builder.get();
    const std::string whole = sample().bytes();
    EXPECT_EQ(load(whole.substr(0, whole.size() - 1)), kEndOfFile);
    EXPECT_EQ(load(sample().bytes(2)), kBadSupportPoints);
    EXPECT_EQ(load(noBody.bytes()), kBadSupportPoints);
    EXPECT_EQ(load(noStep.bytes()), kBadSupportPoints);
    EXPECT_EQ(context.builder.get(), builder);
    EXPECT_EQ(save(), whole);
}

TEST_F(StoredSupports, AVersionZeroFileIsToldConvertedOnlyOnceItHasLoaded)
{
    HandWrittenPoints noStep = sample();
    noStep.ringParameters[5] = 0;
    const LoadPointsOptions old{.acceptOldVersions = true};
    // The failing load goes first, so a message written too early would also spoil the count of 1
    // after the good one.
    EXPECT_EQ(load(noStep.bytes(0), {}, old), kBadSupportPoints);
    EXPECT_FALSE(log.contains("Converted"));

    ASSERT_EQ(load(sample().bytes(0), {}, old), kOk);
    EXPECT_EQ(log.count("Converted"), 1);
    EXPECT_EQ(log.lines().back().text, "Converted support format version 0 => 2");
}

TEST_F(StoredSupports, ANewRingIsSavedInItsModelsCoordinatesUnlessItLiesOnNoneOrOnTwo)
{
    // The first ring lies on slab 1 alone. The second has a corner at (-6, 3) on slab 1 and one at
    // (7, -3) on slab 2, and the third is 1 mm high, away from both, so neither of these has a
    // single owner.
    addNewRing(1, {-8, 2.5f}, {-6, 4});
    addNewRing(2, {-6, -3}, {7, 3});
    addNewRing(3, {0, 0}, {2, 2}, 1);

    const SupportPointsFile file = parse(save());
    ASSERT_EQ(file.rings.size(), 1u);
    EXPECT_EQ(file.rings[0].modelId, 1u);
    Box contour;
    for (const VertexPositionNormal& point : file.rings[0].contour) {
        contour.add(point.position);
        EXPECT_EQ(point.normal, packNormal({0, 0, -1}));
    }
    // Slab 1 was moved by (-9, 2), so the scene corner (-8, 2.5) is (1, 0.5) in the model and (-6,
    // 4) is (3, 2).
    EXPECT_LT(length(contour.min - Float3{1, 0.5f, 3}) + length(contour.max - Float3{3, 2, 3}), 1e-3);
}

} // namespace
} // namespace kelvane::test
