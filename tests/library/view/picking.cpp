/*
 * Tests what the view reports about the things under the mouse. An answer arrives late: a move
 * starts a pick, and the callback gets its result during the next move. So n moves in a row give n
 * - 1 reports, and a test needs one move more than the answers it wants. The last two tests add a
 * second thread that uses the view at the same time.
 */
#include "support/windows/picklog.h"
#include "support/windows/viewtest.h"

#include <thread>

namespace kelvane::test {
namespace {

class Picking : public ViewTest {
protected:
    static constexpr Float3 kOnLeft{10, 0, kPlate + 6}, kOnRight{-10, 0, kPlate + 6}, kOnPlate{0, -8, kPlate};

    void SetUp() override
    {
        ViewTest::SetUp();
        left = addModel(box({7, -3, kPlate}, {13, 3, kPlate + 6}));
        right = addModel(box({-13, -3, kPlate}, {-7, 3, kPlate + 6}));
        view->SetPickCallback(PickLog::callback);
    }

    // Builds the expected report. Models are compared by pointer, and leaving the model out stands
    // for null.
    ReportedPick at(Float3 point, PickKind kind, const ComPtr<iModel>& model = {})
    {
        return {lens.pixelOf(point), kind, model.get()};
    }

    PickLog picks;
    ComPtr<iModel> left, right;
};

TEST_F(Picking, EachMoveReportsWhatLayUnderTheOneBefore)
{
    const POINT corner{1, 1}, outside{5000, 70000}, gone{-1, -1};
    EXPECT_EQ(view->SetMousePosition(&corner), S_FALSE) << "no frame yet";
    drawFrame();

    for (const Float3 point : {kOnLeft, kOnRight, kOnPlate})
        hoverOver(point);
    // With the three hovers before, these make six moves and five reports; the last corner stays
    // pending. The refused move before the first frame reports nothing.
    for (const POINT* position : {&corner, &outside, &corner})
        EXPECT_EQ(view->SetMousePosition(position), S_OK);
    EXPECT_EQ(picks.take(), (std::vector<ReportedPick>{at(kOnLeft, kPickedModel, left),
                                                       at(kOnRight, kPickedModel, right),
                                                       at(kOnPlate, kPickedNothing),
                                                       {{1, 1}, kPickedNothing},
                                                       {{5000, 70000}, kPickedNothing}}));

    EXPECT_EQ(view->SetMousePosition(&gone), S_FALSE);
    hoverOver(kOnLeft);
    EXPECT_TRUE(picks.take().empty()) << "leaving the view drops the pending pick";

    // The pick on the left cube is still pending here, so its report must no longer name the
    // removed model.
    ASSERT_EQ(view->RemoveModel(left.get()), S_OK);
    hoverOver(kOnRight);
    EXPECT_EQ(picks.take(), std::vector{at(kOnLeft, kPickedNothing)});
}

TEST_F(Picking, LeavesTheNextFrameUnchanged)
{
    const Picture before = frame();
    hoverOver(kOnLeft);
    hoverOver(kOnRight);
    EXPECT_TRUE(frame() == before);
}

TEST_F(Picking, TheCallbackMayWaitForAnotherThreadThatUsesTheView)
{
    // The callback waits for a thread that changes and draws the view. If the view held a lock
    // across the callback that those calls need, neither thread could go on.
    picks.onPick = [&] {
        std::thread([&] {
            EXPECT_EQ(view->RemoveModel(right.get()), S_OK);
            drawFrame();
        }).join();
    };
    drawFrame();
    hoverOver(kOnLeft);
    hoverOver(kOnLeft);
    EXPECT_EQ(picks.take(), std::vector{at(kOnLeft, kPickedModel, left)});
}

TEST_F(Picking, StaysRightWhileAnotherThreadDrawsAndModelsComeAndGo)
{
    std::atomic<int> frames = 0;
    // Declared after frames, so it is stopped and joined before the counter goes, even when an
    // ASSERT leaves the test early.
    const std::jthread drawing([&](std::stop_token stop) {
        for (; !stop.stop_requested(); ++frames) {
            drawFrame();
            Sleep(2);
        }
    });

    const Int2 pixel = lens.pixelOf(kOnLeft);
    const POINT position{pixel.x, pixel.y};
    // Runs until there are 20 answers and 10 frames, so that picks and drawing really overlap.
    for (int answers = 0; answers < 20 || frames < 10;) {
        const ComPtr<iModel> passing = addModel(box({-1, -1, kPlate}, {1, 1, kPlate + 2}));
        // S_FALSE is accepted too, because the other thread may not have drawn its first frame
        // yet.
        ASSERT_TRUE(SUCCEEDED(view->SetMousePosition(&position)));
        ASSERT_EQ(view->ShowSlice(-0.5f, FALSE, nullptr), S_OK);
        ASSERT_EQ(view->RemoveModel(passing.get()), S_OK);
        for (const ReportedPick& pick : picks.take()) {
            // The pointer rests on the left cube and the passing one stands at the centre, so
            // every answer has to be the same.
            ASSERT_EQ(pick, at(kOnLeft, kPickedModel, left));
            ++answers;
        }
    }
}

} // namespace
} // namespace kelvane::test
