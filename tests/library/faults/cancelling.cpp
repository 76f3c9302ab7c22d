// A task that is cancelled, at whatever moment, completes once: with kCancelled and no result, or with the whole
// result that it would have given anyway.
#include "support/windows/hostarchive.h"
#include "support/windows/viewtest.h"

#include <chrono>
#include <thread>

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;

using Start = std::function<HRESULT(iTaskSink*, ITask**)>;

// From a cancel at once to one that comes after the task has long completed.
constexpr std::chrono::microseconds kDelays[] = {0us, 200us, 1ms, 3ms, 10ms, 30ms, 100ms, 300ms, 1s};

template <class Interface>
TaskOutcome<Interface> cancelledAfter(std::chrono::microseconds delay, const Start& start)
{
    TaskSink sink;
    ComPtr<ITask> task;
    EXPECT_EQ(start(&sink, task.put()), S_OK);
    std::this_thread::sleep_for(delay);
    EXPECT_EQ(task->Cancel(), S_OK);
    const HRESULT code = sink.wait();
    return {code, sink.takeResult<Interface>()};
}

class Cancelling : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        addModel(box({0, 0, kPlate + 3}, {1, 0.6f, kPlate + 5}));
    }

    // Cancels the task after each delay in turn, until it has completed first; each outcome is either kCancelled with
    // no result or the whole result, which `describe` turns into something to compare. Returns how many were cancelled.
    template <class Interface, class Describe>
    int cancelAtEachMoment(const Start& start, Describe describe)
    {
        const auto whole = describe(runTask<Interface>(start).result.get());
        int cancelled = 0;
        for (const auto delay : kDelays) {
            const auto [code, result] = cancelledAfter<Interface>(delay, start);
            if (code == kCancelled) {
                EXPECT_FALSE(result) << "cancelled after " << delay.count() << " us";
                ++cancelled;
            } else {
                EXPECT_EQ(code, S_OK) << "cancelled after " << delay.count() << " us";
                EXPECT_EQ(describe(result.get()), whole) << "cancelled after " << delay.count() << " us";
                break;
            }
        }
        return cancelled;
    }

    std::string pointsOf(iSupportsSet* supports)
    {
        HostWriteStream file;
        std::uint32_t written = 0;
        EXPECT_TRUE(supports);
        if (supports) {
            EXPECT_EQ(supports->savePoints(&file, kSaveEveryModel, &written), S_OK);
        }
        return file.memory.bytes;
    }
};

TEST_F(Cancelling, Slicing)
{
    const SlicingParameters parameters = defaultSlicingParameters(4);
    EXPECT_GT(cancelAtEachMoment<iLayers>(
                  [&](iTaskSink* sink, ITask** task) { return view->StartSlicing(&parameters, nullptr, sink, task); },
                  [](iLayers* layers) {
                      HostArchive archive;
                      EXPECT_TRUE(layers);
                      if (layers) {
                          EXPECT_EQ(layers->kompress(nullptr), S_OK);
                          EXPECT_EQ(layers->save(&archive, 0, 0), S_OK);
                      }
                      return archive.memory.digest();
                  }),
              0);
}

TEST_F(Cancelling, SearchAndGrowth)
{
    const SupportsParameters parameters = defaultSupportsParameters();
    EXPECT_GT(cancelAtEachMoment<iUnsupportedSet>(
                  [&](iTaskSink* sink, ITask** task) {
                      return view->FindUnsupportedAsync(&parameters, nullptr, nullptr, sink, task);
                  },
                  [&](iUnsupportedSet* areas) {
                      EXPECT_TRUE(areas);
                      return pointsOf(buildSupports(areas).result.get());
                  }),
              0);

    // Growth cannot be cancelled.
    const ComPtr<iUnsupportedSet> areas = findUnsupported(parameters).result;
    EXPECT_EQ(cancelAtEachMoment<iSupportsSet>(
                  [&](iTaskSink* sink, ITask** task) {
                      return view->BuildSupportsAsync(areas.get(), nullptr, 0, nullptr, sink, task);
                  },
                  [&](iSupportsSet* supports) { return pointsOf(supports); }),
              0);
}

} // namespace
} // namespace kelvane::test
