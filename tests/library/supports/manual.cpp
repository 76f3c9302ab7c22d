/*
 * Drives manual supports as a user would: the cursor is put over a point of the drawn frame, and
 * one call adds, previews, removes or cancels a support depending on its mode bits. Results are
 * checked in three ways: by the tips in a saved support-points file, by the colours in the frame,
 * and by a digest of the sliced layers. Every test starts from a raised, turned box on which a
 * search has already succeeded, because manual supports are added to the job that the search
 * leaves.
 */
#include "support/windows/hostarchive.h"
#include "support/windows/picklog.h"
#include "support/windows/viewtest.h"

namespace kelvane::test {
namespace {

constexpr float kUnderside = kPlate + 6;
// The target lies on the underside of the box. The point below it is halfway down to the plate,
// where the cursor meets the body of a support, or nothing while there is none.
constexpr Float3 kTarget{9, 2, kUnderside};
constexpr Float3 kBelowTarget{9, 2, kPlate + 3};

// From a little below the underside, but not so steeply that supports show only their tips.
const Lens kFromLowInFront = Lens::perspective(kFrameSize, kTarget + Float3{5, -45, -15}, {8, 1, kPlate + 4});

class ManualSupports : public ViewTest {
protected:
    void SetUp() override
    {
        // The order matters: the model must stand in its final place before the search, and the
        // search must succeed before a support can be added by hand.
        ViewTest::SetUp();
        model = addModel(box({-4, -3, 0}, {4, 3, 2}));
        place(model, transform);
        ASSERT_EQ(findUnsupported().code, S_OK);
        look(kFromLowInFront);
    }

    HRESULT manualAt(Float3 point, std::uint8_t mode)
    {
        // The pick answers for the frame last drawn, so a new one is drawn before the cursor is
        // placed. The reserved byte starts at 1 to prove that the call sets it to 0.
        drawFrame();
        const POINT position = hoverOver(point);
        std::uint8_t reserved = 1;
        const HRESULT result = view->ManualSupport(&position, mode, &parameters, &reserved);
        EXPECT_EQ(reserved, 0);
        return result;
    }

    // Where the supports touch the model, in the build volume, as the support-points file has them.
    std::vector<Float3> tips()
    {
        ComPtr<iSupportsSet> supports;
        HostWriteStream file;
        std::uint32_t written = 0;
        EXPECT_EQ(view->getSupports(supports.put()), S_OK);
        EXPECT_TRUE(SUCCEEDED(supports->savePoints(&file, kSaveEveryModel, &written)));
        if (!written)
            return {};

        const auto* words = reinterpret_cast<const std::uint32_t*>(file.memory.bytes.data());
        // Six header words come first, then words[3] records of 14 words, then words[4] points of
        // 8 words with the position in words 1 to 3. With one record, the points begin at word 6 +
        // 14 = 20 and the first position at word 21.
        const auto* points = reinterpret_cast<const float*>(words + 6 + 14 * words[3]);
        std::vector<Float3> positions;
        // The file holds positions relative to the model. They are moved by the fixture's own
        // transform, so the results are true places only while the model stands there.
        for (std::uint32_t i = 0; i < words[4]; ++i)
            positions.push_back(transformPoint(Float3::load(points + 8 * i + 1), transform));
        return positions;
    }

    template <class Predicate>
    int countPixels(Predicate wanted)
    {
        return int(std::ranges::count_if(frame().pixels, wanted));
    }
    int previewPixels()
    {
        // The preview is yellow: red and green both stand out from blue. A failed one is red
        // alone, so no pixel counts as both.
        return countPixels([](Pixel p) { return p.r > p.b + 30 && p.g > p.b + 30; });
    }
    int failurePixels()
    {
        return countPixels([](Pixel p) { return p.r > p.g + 30 && p.r > p.b + 30; });
    }

    std::uint32_t slicedDigest()
    {
        HostArchive archive;
        const ComPtr<iLayers> layers = slice(defaultSlicingParameters(1)).result;
        EXPECT_TRUE(layers && layers->kompress(nullptr) == S_OK && layers->save(&archive, 0, 0) == S_OK);
        return archive.memory.digest();
    }

    // The box's underside is at z = 0 in its own space, so this puts it at the height of the
    // target, 6 mm above the plate.
    const Matrix transform = rotation({0, 0, 1}, 30) * Matrix::translation({8, 1, kUnderside});
    SupportsParameters parameters = defaultSupportsParameters();
    ComPtr<iModel> model;
};

TEST_F(ManualSupports, AClickPutsTheTipUnderTheCursorAndAnotherTakesItAway)
{
    // The same click must also work when the scene itself is turned and shifted under the camera.
    Lens orbited = kFromLowInFront;
    orbited.world = rotation({0, 0, 1}, 70) * Matrix::translation({0.1f, -0.2f, 0});
    const Lens lenses[] = {
        kFromLowInFront,
        orbited,
        Lens::perspective({300, 400}, kTarget + Float3{-60, 150, -70}, {7, 0, kUnderside}),
        Lens::orthographic(kFrameSize, kTarget + Float3{80, 20, -30}, {6, 0, kUnderside}, 25),
    };

    for (const Lens& through : lenses) {
        SCOPED_TRACE(&through - lenses);
        look(through);
        ASSERT_EQ(manualAt(kTarget, kManualApply), S_OK);
        const std::vector<Float3> added = tips();
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NEAR(added[0].z, kUnderside, 0.03);
        // A squared distance of 2 allows one pixel of error in each direction.
        EXPECT_LE(lengthSquared(lens.pixelOf(added[0]) - lens.pixelOf(kTarget)), 2);

        const Float3 onBody{added[0].x, added[0].y, kBelowTarget.z};
        // Over a support, adding does nothing and the remove bit alone does nothing; only both
        // bits together take it away. Each pass must end empty, as the next one expects exactly
        // one tip.
        EXPECT_EQ(manualAt(onBody, kManualApply), S_FALSE);
        EXPECT_EQ(manualAt(onBody, kManualRemove), S_FALSE);
        EXPECT_EQ(manualAt(onBody, kManualRemove | kManualApply), S_OK);
        EXPECT_TRUE(tips().empty());
        EXPECT_EQ(modelsBounds(kBoundsWithSupports), modelsBounds());
    }
}

TEST_F(ManualSupports, OtherModesAndPlacesAddNothing)
{
    PickLog picks;
    view->SetPickCallback(PickLog::callback);
    EXPECT_EQ(manualAt(kTarget, kManualApply | kManualPickOnly), S_FALSE);
    EXPECT_EQ(picks.take(), (std::vector<ReportedPick>{{lens.pixelOf(kTarget), kPickedModel, model.get()}}));

    EXPECT_EQ(manualAt(kTarget, 0), S_FALSE);
    EXPECT_EQ(manualAt(kTarget, kManualApply | kManualRemove), S_FALSE);
    EXPECT_EQ(manualAt(kTarget, kManualApply | kManualCancel), S_FALSE);
    EXPECT_EQ(manualAt(kTarget, kManualApply | kManualReserved), E_INVALIDARG);
    EXPECT_EQ(manualAt(kBelowTarget, kManualApply), S_FALSE);
    // A point on the vertical side of the box, too steep to carry a tip.
    EXPECT_EQ(manualAt(transformPoint({0, -3, 1}, transform), kManualApply), kSurfaceTooSteep);
    // The click that would otherwise succeed is refused once this density differs; with the
    // default parameters restored below, it works.
    parameters.voxelsPerMmX = 20;
    EXPECT_EQ(manualAt(kTarget, kManualApply), E_INVALIDARG);
    EXPECT_TRUE(tips().empty());

    parameters = defaultSupportsParameters();
    ASSERT_EQ(manualAt(kTarget, kManualApply), S_OK);
    EXPECT_EQ(manualAt(kBelowTarget, kManualPickOnly), S_FALSE);
    EXPECT_EQ(picks.take().back().kind, kPickedSupport);

    drawFrame();
    const POINT position = hoverOver(transformPoint({-3, -2, 0}, transform));
    // The callback runs in the middle of the call and ends the job there. ManualSupport has to
    // notice this after the callback returns and add nothing.
    picks.onPick = [&] { view->ClearSupports(); };
    std::uint8_t reserved;
    EXPECT_EQ(view->ManualSupport(&position, kManualApply, &parameters, &reserved), S_FALSE) << "the job has ended";
}

// The pick answers for the frame under the cursor, which may still show a model that has left the view since.
TEST_F(ManualSupports, AModelThatHasLeftIsLookedForInEveryMode)
{
    drawFrame();
    const POINT position = hoverOver(kTarget);
    // No frame is drawn after the removal, so the pick still finds the model that is gone. Even
    // mode 0, which adds nothing, reports this as an error.
    ASSERT_EQ(view->RemoveModel(model.get()), S_OK);
    std::uint8_t reserved;
    EXPECT_EQ(view->ManualSupport(&position, 0, nullptr, &reserved), E_INVALIDARG);
    EXPECT_TRUE(log.contains("was not found"));
}

TEST_F(ManualSupports, APreviewFollowsTheCursorAndLeavesNoTrace)
{
    const Picture plain = frame();
    const std::uint32_t plainLayers = slicedDigest();

    // A preview on the steep side is drawn in the failure colour. The next valid preview replaces
    // it, so no red may remain.
    EXPECT_EQ(manualAt(transformPoint({0, -3, 1}, transform), kManualPreview), kSurfaceTooSteep);
    EXPECT_GT(failurePixels(), 0);
    EXPECT_EQ(manualAt(kTarget, kManualPreview), S_OK);
    EXPECT_EQ(failurePixels(), 0);
    EXPECT_GT(previewPixels(), 10);
    EXPECT_EQ(slicedDigest(), plainLayers);
    EXPECT_TRUE(tips().empty());

    std::uint8_t reserved;
    // Cancelling needs neither a cursor position nor parameters.
    EXPECT_EQ(view->ManualSupport(nullptr, kManualCancel, nullptr, &reserved), S_FALSE);
    EXPECT_TRUE(log.contains("Cancelled"));
    EXPECT_EQ(view->RefreshSupports(), S_OK);
    // The camera has not moved, so the frame must match the first one exactly.
    EXPECT_TRUE(frame() == plain);

    EXPECT_EQ(manualAt(kTarget, kManualPreview), S_OK);
    EXPECT_EQ(manualAt(kBelowTarget, kManualPreview), S_FALSE) << "the cursor has left the model";
    EXPECT_EQ(view->RefreshSupports(), S_OK);
    EXPECT_TRUE(frame() == plain);

    ASSERT_EQ(manualAt(kTarget, kManualApply), S_OK);
    // A real support does change the digest, which shows that the equal digest during the preview
    // meant something.
    EXPECT_NE(slicedDigest(), plainLayers);
}

TEST_F(ManualSupports, AreSavedOnTheModelAndComeBackWhereverItIsMovedAndTurned)
{
    ASSERT_EQ(manualAt(kTarget, kManualApply), S_OK);
    ComPtr<iSupportsSet> supports;
    ASSERT_EQ(view->getSupports(supports.put()), S_OK);
    HostWriteStream failing, saved;
    // The third call on the stream fails, and the count must drop from 7 to 0 rather than keep a
    // stale value.
    failing.memory.failingCall = 3;
    std::uint32_t written = 7;
    EXPECT_EQ(supports->savePoints(&failing, kSaveEveryModel, &written), kStreamFailure);
    EXPECT_EQ(written, 0u);
    ASSERT_EQ(supports->savePoints(&saved, kSaveEveryModel, &written), S_OK);

    const Matrix moved = rotation({0, 0, 1}, -50) * Matrix::translation({-6, 3, kUnderside + 2});
    place(model, moved);
    ASSERT_EQ(findUnsupported().code, S_OK);
    HostReadStream file(saved.memory.bytes);
    ASSERT_EQ(view->loadSupportPoints(&file, nullptr, 0, 0), S_OK);
    EXPECT_EQ(tips().size(), 1u);

    // Takes the target back into the model's own space with the old transform and out again with
    // the new one: this is where the loaded tip must be.
    const Float3 tip = transformPoint(transformPoint(kTarget, matrixInverse(transform)), moved);
    look(Lens::perspective(kFrameSize, tip + Float3{5, -45, -15}, {tip.x - 1, tip.y - 1, kPlate + 4}));
    EXPECT_EQ(manualAt({tip.x, tip.y, kPlate + 4}, kManualRemove | kManualApply), S_OK);
    EXPECT_TRUE(tips().empty());
}

TEST_F(ManualSupports, ARemovalPassesThroughWhatTheSectionHasCutAway)
{
    constexpr Float3 kInFront{9, -1, kUnderside};
    ASSERT_EQ(manualAt(kTarget, kManualApply), S_OK);
    // Without joining, the second support stands by itself, so there are two tips, in the order in
    // which they were added.
    parameters.maxJoinDistance = 0;
    ASSERT_EQ(manualAt(kInFront, kManualApply), S_OK);
    const std::vector<Float3> both = tips();
    ASSERT_EQ(both.size(), 2u);

    // The line of sight meets the front support above the cut, and the other below it.
    const Float3 high{both[1].x, both[1].y, kPlate + 4}, low{both[0].x, both[0].y, kPlate + 2};
    // The eye lies on the line from the low point through the high one, 2 + 12 * 2 = 26 mm above
    // the plate, so both supports are under the same pixel.
    look(Lens::perspective(kFrameSize, low + (high - low) * 12, low));
    // The height is given as a fraction in which the plate is -1 and the scene's origin 0. The cut
    // at 3 mm falls between the two points, at 4 and 2 mm.
    ASSERT_EQ(view->ShowSlice((kPlate + 3) / -kPlate, FALSE, nullptr), S_OK);
    ASSERT_EQ(manualAt(low, kManualRemove | kManualApply), S_OK);
    // Only the support behind is removed; the one in front, cut away at that height, must not
    // catch the click.
    EXPECT_EQ(tips(), std::vector{both[1]});
}

TEST_F(ManualSupports, ATipAddedFromSteeplyBelowGetsItsBodyAndColourBackAbove)
{
    const auto green = [](Pixel p) { return p.g > p.r + 30 && p.g > p.b + 30; };
    look(Lens::perspective(kFrameSize, kTarget + Float3{0, -20, -40}, kTarget));
    ASSERT_EQ(manualAt(kTarget, kManualApply), S_OK);
    EXPECT_EQ(frame().at(lens.pixelOf({kTarget.x, kTarget.y, kPlate + 0.5f})).a, 0) << "no body is drawn";

    // Nothing is added or refreshed here. The change of view alone must bring the body back, in
    // the colour of finished supports.
    look(kFromLowInFront);
    EXPECT_TRUE(green(frame().at(lens.pixelOf(kBelowTarget))));
}

} // namespace
} // namespace kelvane::test
