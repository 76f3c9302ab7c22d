#include "kvcore/platform/workgroup.h"
#include "kvcore/utils/failure.h"
#include "support/coretest.h"

#include <algorithm>
#include <atomic>

namespace kelvane::test {
namespace {

TEST(Parallel, NestedLoopsVisitEveryIndexOnce)
{
    const ScopedThreadCount threads(4);
    std::vector<std::atomic<int>> visits(50 * 20);
    parallelFor(50, [&](std::size_t outer, int worker) {
        EXPECT_LT(worker, 4);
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
        while (!thrown) {
        }
    };
    EXPECT_THROW(parallelFor(100, body), StatusError);
}

TEST(WorkGroup, WaitRethrowsOnceEveryRunHasEnded)
{
    std::atomic<int> runs = 0;
    WorkGroup group([&] {
        if (++runs == 2)
            throw std::bad_alloc();
    });
    for (int i = 0; i < 6; ++i)
        group.submit();
    EXPECT_THROW(group.wait(), std::bad_alloc);
    EXPECT_EQ(runs, 6);

    group.submit();
    EXPECT_NO_THROW(group.wait());
    EXPECT_EQ(runs, 7);
}

} // namespace
} // namespace kelvane::test
