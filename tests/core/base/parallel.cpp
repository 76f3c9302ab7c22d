/*
 * Checks that parallel loops and work groups run each piece of work once, bring exceptions back to
 * the calling thread and finish even when the pool has no free thread. Shared counters are atomic
 * because the bodies run on several threads.
 */
#include "kvcore/platform/workgroup.h"
#include "kvcore/utils/failure.h"
#include "support/coretest.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace kelvane::test {
namespace {

TEST(Parallel, NestedLoopsVisitEveryIndexOnce)
{
    const ScopedThreadCount threads(4);
    std::vector<std::atomic<int>> visits(50 * 20);
    parallelFor(50, [&](std::size_t outer, int worker) {
        EXPECT_LT(worker, 4);
        // Each pair has its own counter, as in outer 2, inner 3 giving 43, so a skipped or
        // repeated index shows up there.
        parallelFor(20, [&](std::size_t inner) { ++visits[outer * 20 + inner]; });
    });
    EXPECT_TRUE(std::ranges::all_of(visits, [](int count) { return count == 1; }));
}

TEST(Parallel, ExceptionOfAnotherWorkerReachesTheCaller)
{
    const ScopedThreadCount threads(4);
    std::atomic<bool> thrown = false;
    const auto body = [&](std::size_t, int worker) {
        if (worker != 0) {
            thrown = true;
            throw StatusError(kCancelled);
        }
        // Worker 0 holds its index until another worker has thrown, so the loop cannot finish
        // without an exception from elsewhere. The flag is set before the throw, or this would
        // spin forever.
        while (!thrown) {
        }
    };
    EXPECT_THROW(parallelFor(100, body), StatusError);
}

TEST(WorkGroup, WaitRethrowsOnceEveryRunHasEnded)
{
    ThreadPool pool(3);
    std::atomic<int> runs = 0;
    WorkGroup group(pool, [&] {
        // The atomic increment hands out each number once, so exactly one run throws.
        if (++runs == 2)
            throw std::bad_alloc();
    });
    for (int i = 0; i < 6; ++i)
        group.submit();
    EXPECT_THROW(group.wait(), std::bad_alloc);
    EXPECT_EQ(runs, 6);

    // The group can be used again, and the exception already delivered must not come back.
    group.submit();
    EXPECT_NO_THROW(group.wait());
    EXPECT_EQ(runs, 7);
}

// The system may give fewer threads than were asked for, or none: work must never wait for one that is not there.
TEST(WorkGroup, RunsThatNoThreadHasBegunAreDoneByTheWaitingThread)
{
    for (const int threads : {0, 1}) {
        ThreadPool pool(threads);
        ASSERT_EQ(pool.threads(), threads);

        // The pool's one thread, if it has one, is busy until the end.
        std::atomic<bool> released = false;
        WorkGroup blocker(pool, [&] {
            while (!released)
                std::this_thread::yield();
        });
        blocker.submit();

        std::vector<std::thread::id> runners;
        // The vector needs no lock only because every run is expected on this thread.
        WorkGroup group(pool, [&] { runners.push_back(std::this_thread::get_id()); });
        for (int i = 0; i < 3; ++i)
            group.submit();
        group.wait();
        EXPECT_EQ(runners, std::vector(3, std::this_thread::get_id())) << threads;

        // Must come before the wait: with no pool thread, the blocker runs inside wait() on this
        // thread and would never end.
        released = true;
        blocker.wait();
    }
}

} // namespace
} // namespace kelvane::test
