/*
 * Follows automatic supports through the view: a search finds unsupported areas, a build grows
 * supports from them, and a refresh puts these into the scene. The tests check what is drawn, the
 * bounds with and without supports, and the result codes. Search, build and later calls share one
 * job in the view, so they also cover what happens when that job is cleared, emptied by a failed
 * search, or absent from a set, and when supports are regrown while another thread draws.
 */
#include "support/progresslog.h"
#include "support/scratchfolder.h"
#include "support/windows/viewtest.h"

#include <thread>

namespace kelvane::test {
namespace {

// It floats 5 mm above the plate.
Triangles slabAt(float x)
{
    // A slab 4 mm square and 1 mm thick, centred on the given x and on y = 1.
    return box({x - 2, -1, kPlate + 5}, {x + 2, 3, kPlate + 6});
}

class AutomaticSupports : public ViewTest {
protected:
    // The scheme's supports are green.
    int supportPixels()
    {
        return int(std::ranges::count_if(frame().pixels, [](Pixel p) { return p.g > p.r + 30 && p.g > p.b + 30; }));
    }
};

TEST_F(AutomaticSupports, AreFoundGrownShownAndCleared)
{
    addModel(slabAt(10));
    const Box model = modelsBounds();
    const auto [found, areas] = findUnsupported();
    ASSERT_EQ(found, S_OK);
    EXPECT_TRUE(log.contains("FindUnsupportedAsync succeeded: 1 unsupported areas in 1 layers"));
    EXPECT_EQ(supportPixels(), 0);

    const auto [built, supports] = buildSupports(areas.get());
    ASSERT_EQ(built, S_OK);
    // The build task already shows its supports in the view, but the bounds do not include them
    // until RefreshSupports is called.
    const int shownByTheTask = supportPixels();
    EXPECT_GT(shownByTheTask, 100);
    EXPECT_EQ(modelsBounds(kBoundsWithSupports), model) << "not in the scene yet";

    ASSERT_EQ(view->RefreshSupports(), S_OK);
    EXPECT_EQ(supportPixels(), shownByTheTask);
    const Box all = modelsBounds(kBoundsWithSupports);
    EXPECT_NEAR(all.min.z, kPlate, 0.1);
    EXPECT_NEAR(all.center().x, 10, 1);
    EXPECT_NEAR(all.center().y, 1, 1);
    EXPECT_EQ(modelsBounds(), model);

    // The underside is layer 100.
    std::uint32_t count = 0;
    const std::uint64_t* items = nullptr;
    ASSERT_EQ(supports->getSupportTipsLayers(&count, &items), S_OK);
    ASSERT_EQ(count, 1u);
    // Each item packs two numbers: the first layer in the low 32 bits and the number of layers in
    // the high 32. A first layer of 90 with 15 layers ends at 105 and passes, as it reaches across
    // layer 100.
    const int first = std::int32_t(items[0]), layers = std::int32_t(items[0] >> 32);
    EXPECT_TRUE(first > 50 && first < 100 && first + layers > 100 && first + layers < 110) << first << " + " << layers;

    ASSERT_EQ(view->ClearSupports(), S_OK);
    EXPECT_EQ(supportPixels(), 0);
    EXPECT_EQ(view->RefreshSupports(), kNoSupportsContext);
    ComPtr<iSupportsSet> current;
    EXPECT_EQ(view->getSupports(current.put()), S_FALSE);
    EXPECT_FALSE(current);

    // Clearing takes the supports from the view, but the set held here can still be asked.
    // Starting from zeros shows that the call filled the record in.
    SupportsParameters parameters{};
    EXPECT_EQ(supports->getParameters(&parameters), S_OK) << "a result keeps its job alive";
    EXPECT_EQ(parameters.areaSpacing, defaultSupportsParameters().areaSpacing);
}

// A set of the host's own has no job behind it, whatever it says.
struct SetWithoutJob final : HostObject<iUnsupportedSet> {
    // Any call fails the test. The returned pointer is not null, so a mere null check would not
    // tell this set from a real one.
    const void* KELVANE_CALL getContext() override
    {
        ADD_FAILURE() << "The engine must not look into a set that it did not make";
        return this;
    }
};

TEST_F(AutomaticSupports, ASetWithoutAJobTintsNothingAndGrowsNothing)
{
    addModel(slabAt(10));
    look(Lens::orthographic({200, 120}, {10, 1, kPlate - 30}, {10, 1, kPlate}, 8));
    const Picture plain = frame();
    const auto [found, areas] = findUnsupported();
    ASSERT_EQ(view->ShowUnsupported(areas.get()), S_OK);
    EXPECT_FALSE(frame() == plain) << "the underside is tinted";

    SetWithoutJob empty;
    // The foreign set counts as no areas at all: the call succeeds and the earlier tint
    // disappears, leaving the frame exactly as it was.
    EXPECT_EQ(view->ShowUnsupported(&empty), S_OK);
    EXPECT_TRUE(frame() == plain);
    ComPtr<ITask> task;
    EXPECT_EQ(view->BuildSupportsAsync(&empty, nullptr, 0, nullptr, nullptr, task.put()), kNoSupportsContext);
    EXPECT_FALSE(task);
}

TEST_F(AutomaticSupports, AModelThatStandsOnThePlateNeedsNone)
{
    addModel(box({0, 0, kPlate}, {2, 2, kPlate + 1}));
    // Finding nothing is a success with a null set, so the code alone does not tell whether there
    // is a set to use.
    const auto [found, areas] = findUnsupported();
    EXPECT_EQ(found, S_OK);
    EXPECT_FALSE(areas);
    EXPECT_TRUE(log.contains("The model is fully supported by itself"));
}

TEST_F(AutomaticSupports, SkippedModelsGetNoneAndEachRunHasItsOwnList)
{
    addModel(slabAt(10));
    addModel(slabAt(-10));
    const ComPtr<iUnsupportedSet> areas = findUnsupported().result;
    ComPtr<ITask> task;
    // A count of two without a list is refused before any task starts. Skipping both models is a
    // valid request that leaves no points to support.
    EXPECT_EQ(view->BuildSupportsAsync(areas.get(), nullptr, 2, nullptr, nullptr, task.put()), E_POINTER);
    EXPECT_EQ(buildSupports(areas.get(), {1, 2}).code, kNoSupportPoints);

    // Models are numbered from 1 in the order they were added. Skipping 1, the slab at x = 10,
    // leaves supports under the one at -10 only. The second run names just model 2, so a list kept
    // from the first run would leave no model to support.
    for (const auto& [skipped, supportedX] : {std::pair<std::uint8_t, float>{1, -10}, {2, 10}}) {
        ASSERT_EQ(buildSupports(areas.get(), {skipped}).code, S_OK);
        ASSERT_EQ(view->RefreshSupports(), S_OK);
        const Box all = modelsBounds(kBoundsWithSupports);
        EXPECT_GT(all.center().x * supportedX, 0) << "the feet widen the box on the supported side only";
        // On the skipped side the box must end exactly at the slab's own edge, 10 + 2 = 12.
        EXPECT_EQ(supportedX > 0 ? -all.min.x : all.max.x, 12);
    }
}

TEST_F(AutomaticSupports, RefusedParametersLeaveTheJobAndAFailedSearchEmptiesIt)
{
    const ComPtr<iModel> model = addModel(slabAt(0));
    const ComPtr<iSupportsSet> supports = growSupports();
    std::uint32_t count = 0;
    const std::uint64_t* items;

    SupportsParameters parameters = defaultSupportsParameters();
    parameters.areaSpacing = 0;
    EXPECT_EQ(findUnsupported(parameters).code, E_INVALIDARG);
    // The spacing is still 0 here, so this code also shows that the record's size is checked
    // before its values.
    parameters.size = 212;
    EXPECT_EQ(findUnsupported(parameters).code, kWrongRecordSize);
    EXPECT_EQ(supports->getSupportTipsLayers(&count, &items), S_OK);
    EXPECT_EQ(count, 1u);

    // Unlike the refusals above, this search gets far enough to discard the old contents, so the
    // set that was valid a moment ago now answers OLE_E_BLANK.
    place(model, Matrix::scaling(Float3::all(1e7f)));
    EXPECT_EQ(findUnsupported().code, kVolumeTooLarge);
    EXPECT_EQ(supports->getSupportTipsLayers(&count, &items), OLE_E_BLANK);
    EXPECT_EQ(supports->getParameters(&parameters), OLE_E_BLANK);

    drawFrame();
    const POINT position = hoverOver({0, 0, kPlate});
    std::uint8_t reserved;
    EXPECT_EQ(view->ManualSupport(&position, kManualApply, &parameters, &reserved), S_FALSE);
    EXPECT_TRUE(log.contains("You must autogenerate the supports first."));
}

TEST_F(AutomaticSupports, MayBeGrownAgainWhileAnotherThreadDrawsThem)
{
    addModel(slabAt(0));
    growSupports();
    const int expected = supportPixels();
    {
        // The inner block ends the drawing thread before the last count: its destructor asks it to
        // stop and joins it, and as it is declared after the counter it goes first.
        std::atomic<int> frames = 0;
        const std::jthread drawing([&](std::stop_token stop) {
            for (; !stop.stop_requested(); ++frames, Sleep(1))
                drawFrame();
        });
        // At least three runs, and more until five frames have been drawn, so that growing and
        // drawing really overlap.
        for (int runs = 0; runs < 3 || frames < 5; ++runs)
            growSupports();
    }
    EXPECT_EQ(supportPixels(), expected);
}

TEST_F(AutomaticSupports, TheSearchReportsItsProgressAndPassesItsDebugFolderOn)
{
    addModel(slabAt(0));
    const ScratchFolder folder;
    std::wstring path = folder.path();
    const ProgressLog progress;
    const SupportsParameters parameters = defaultSupportsParameters();
    // runTask supplies the sink and the place for the task; the lambda adds the parameters, the
    // folder and the progress callback.
    const auto search = [&](iTaskSink* sink, ITask** task) {
        return view->FindUnsupportedAsync(&parameters, path.data(), ProgressLog::callback, sink, task);
    };
    EXPECT_EQ(view->ShowUnsupported(runTask<iUnsupportedSet>(search).result.get()), S_OK);
    EXPECT_FALSE(std::filesystem::is_empty(path));
    EXPECT_FALSE(progress.fractions.empty());
}

} // namespace
} // namespace kelvane::test
