#include "support/progresslog.h"
#include "support/windows/longtasks.h"

namespace kelvane::test {
namespace {

TEST(LongTask, OutlivesItsHostsReferenceAndDeliversProgressAndResult)
{
    const ProgressLog progress;
    TaskSink sink;
    std::atomic<bool> released = false;
    const ComPtr<Task> product = makeTask({});
    ComPtr<Task> task = makeTask([&](ProgressRange range, const CancelFlag&, ComPtr<IUnknown>& result) {
        EXPECT_TRUE(eventually([&] { return released.load(); }));
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
        reportProgress(range, 0.25);
        result = product;
        return S_FALSE;
    });
    ASSERT_EQ(task->startTask(ProgressLog::callback, &sink), S_OK);
    task.reset();
    released = true;

    EXPECT_EQ(sink.wait(), S_FALSE);
    EXPECT_EQ(sink.takeResult<ITask>().get(), product.get());
    EXPECT_EQ(progress.fractions, std::vector{0.25});
}

TEST(LongTask, RunsOnceAndSeesOnlyACancelThatFollowsItsStart)
{
    TaskSink sink, secondSink;
    std::atomic<bool> running = false;
    const ComPtr<Task> task = makeTask([&](ProgressRange range, const CancelFlag& cancel, auto&) {
        EXPECT_FALSE(cancel);
        reportProgress(range, 0);
        running = true;
        return eventually([&] { return cancel.load(); }) ? kCancelled : kOk;
    });
    task->Cancel();
    ASSERT_EQ(task->startTask(nullptr, &sink), S_OK);
    EXPECT_EQ(task->startTask(nullptr, &secondSink), kAlreadyStarted);
    ASSERT_TRUE(eventually([&] { return running.load(); }));
    task->Cancel();
    EXPECT_EQ(sink.wait(), kCancelled);
    EXPECT_EQ(task->startTask(nullptr, &secondSink), kAlreadyStarted);
    EXPECT_EQ(secondSink.references(), 0);
}

TEST(LongTask, ExceptionsBecomeCompletionCodes)
{
    const auto outcomeOf = [](auto exception) {
        TaskSink sink;
        EXPECT_EQ(makeTask([=](auto, auto&, auto&) -> HRESULT { throw exception; })->startTask(nullptr, &sink), S_OK);
        return sink.wait();
    };
    EXPECT_EQ(outcomeOf(std::bad_alloc()), E_OUTOFMEMORY);
    EXPECT_EQ(outcomeOf(StatusError(E_HANDLE)), E_HANDLE);
    EXPECT_EQ(outcomeOf("anything"), E_FAIL);
}

TEST(LongTask, EndsByItselfWithoutASink)
{
    const auto held = std::make_shared<int>();
    ASSERT_EQ(makeTask([held](auto, auto&, auto&) { return S_OK; })->startTask(nullptr, nullptr), S_OK);
    EXPECT_TRUE(eventually([&] { return held.use_count() == 1; }));
}

// A worker that lingered would be running code of a library that the host is free to unload.
TEST(Workers, HaveEndedWhenTheirLoopReturns)
{
    constexpr int kThreads = 4;
    const ScopedThreadCount threads(kThreads);
    for (int round = 0; round < 20; ++round) {
        HANDLE workers[kThreads] = {};
        std::atomic<int> arrived = 0;
        parallelFor(kThreads, [&](std::size_t, int worker) {
            workers[worker] = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
            ++arrived;
            eventually([&] { return arrived == kThreads; });
        });
        for (int worker = 0; worker < kThreads; ++worker) {
            EXPECT_EQ(WaitForSingleObject(workers[worker], 0), worker == 0 ? WAIT_TIMEOUT : WAIT_OBJECT_0);
            CloseHandle(workers[worker]);
        }
    }
}

} // namespace
} // namespace kelvane::test
