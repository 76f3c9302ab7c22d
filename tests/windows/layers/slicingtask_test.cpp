#include "kvnative/slicing/slicingtask.h"

#include "kvcore/supports/supportscontext.h"
#include "kvnative/model/model.h"
#include "kvnative/supports/findtask.h"

#include "layersdevice.h"
#include "support/progresslog.h"
#include "support/supportsparameters.h"
#include "support/windows/hostarchive.h"

namespace kelvane::test {
namespace {

class SlicingTask : public LayersDeviceTest {
protected:
    void SetUp() override
    {
        LayersDeviceTest::SetUp();
        ASSERT_EQ(win::createInstance(task), S_OK);
        ASSERT_EQ(win::createInstance(model), S_OK);
        task->attach(device(), nullptr);
    }

    void addTetrahedron()
    {
        model->setSceneNode(addModel(scene, smallTetrahedron()));
        ASSERT_TRUE(task->addModel(model.get()));
    }

    TaskSink sink;
    Scene scene;
    ComPtr<win::CModel> model;
    ComPtr<win::CSlicingTask> task;
};

TEST_F(SlicingTask, CompletesWithLayersThatOutliveIt)
{
    addTetrahedron();
    const ProgressLog progress;
    ASSERT_EQ(task->start(defaultSlicingParameters(), progress.callback, &sink), S_OK);
    ASSERT_EQ(sink.wait(), S_OK);
    task.reset();
    EXPECT_FALSE(progress.fractions.empty());
    EXPECT_TRUE(std::ranges::is_sorted(progress.fractions));

    const ComPtr<iLayers> layers = sink.takeResult<iLayers>();
    ASSERT_TRUE(layers);
    HostArchive archive;
    ASSERT_EQ(layers->kompress(nullptr), S_OK);
    ASSERT_EQ(layers->save(&archive, 0, 0), S_OK);
    EXPECT_GT(litArea(archive.memory.modelLayer(25)), 1000);
    const ComPtr<iLayersView> view = viewOf(*layers, TRUE);
    ASSERT_EQ(view->previewLayer(25, 0), S_OK);
    EXPECT_TRUE(readBack(*view) == placed(archive.memory.modelLayer(25), archive.memory.header));
}

TEST_F(SlicingTask, MakesRoomForTheSupports)
{
    addTetrahedron();
    const auto supports = std::make_shared<SupportsContext>();
    supports->bounds = {{-40, -40, -128}, {-20, -20, 20}};
    task->attach(device(), supports);
    const ProgressLog progress;
    ASSERT_EQ(task->start(defaultSlicingParameters(), progress.callback, &sink), S_OK);
    ASSERT_EQ(sink.wait(), S_OK);
    LayersHeader info;
    ASSERT_EQ(sink.takeResult<iLayers>()->getInfo(&info), S_OK);
    EXPECT_EQ(info.minZ - info.offsetZ, -128);
    // The models take the first half; a context without a builder has nothing for the second.
    ASSERT_FALSE(progress.fractions.empty());
    EXPECT_LE(std::ranges::max(progress.fractions), 0.5);
}

TEST_F(SlicingTask, FailsWithoutAModelInAView)
{
    EXPECT_FALSE(task->addModel(model.get()));
    ASSERT_EQ(task->start(defaultSlicingParameters(), nullptr, &sink), S_OK);
    EXPECT_EQ(sink.wait(), E_INVALIDARG);
    EXPECT_FALSE(sink.takeResult<iLayers>());
    EXPECT_TRUE(log.hasFailure("taskMain"));
}

TEST_F(SlicingTask, StopsWhenCancelledWhileRasterising)
{
    struct CancelledAtOnce final : win::CSlicingTask {
        HRESULT taskMain(ProgressRange range, const CancelFlag& cancel, ComPtr<IUnknown>& result) override
        {
            Cancel();
            return CSlicingTask::taskMain(range, cancel, result);
        }
    };
    ComPtr<CancelledAtOnce> cancelled;
    ASSERT_EQ(win::createInstance(cancelled), S_OK);
    task = cancelled;
    addTetrahedron();
    ASSERT_EQ(task->start(defaultSlicingParameters(), nullptr, &sink), S_OK);
    EXPECT_EQ(sink.wait(), kCancelled);
    EXPECT_FALSE(sink.takeResult<iLayers>());
}

// A started task's slicer and context belong to its thread, and after it to its result.
TEST_F(SlicingTask, SecondStartIsRefusedAndChangesNothing)
{
    addTetrahedron();
    ASSERT_EQ(task->start(defaultSlicingParameters(), nullptr, &sink), S_OK);
    ASSERT_EQ(sink.wait(), S_OK);

    TaskSink searched;
    ComPtr<win::CSupportsFindTask> search;
    ASSERT_EQ(win::createInstance(search, defaultSupportsParameters(), std::wstring()), S_OK);
    ASSERT_TRUE(search->addModel(model.get()));
    ASSERT_EQ(search->start(std::make_shared<SupportsContext>(), nullptr, &searched), S_OK);
    searched.wait();

    log.clear();
    TaskSink second;
    const auto otherContext = std::make_shared<SupportsContext>();
    EXPECT_EQ(task->start(defaultSlicingParameters(), nullptr, &second), kAlreadyStarted);
    EXPECT_EQ(search->start(otherContext, nullptr, &second), kAlreadyStarted);
    EXPECT_EQ(log.count("startTask ("), 2);
    EXPECT_EQ(otherContext.use_count(), 1);
    EXPECT_EQ(second.references(), 0);
}

} // namespace
} // namespace kelvane::test
