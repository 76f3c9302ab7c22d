/*
 * Submits batches from the test's own thread to a pool with a worker function and a consumer
 * function, and checks through waitAll that the results, or an exception thrown by a worker, come
 * back to that thread.
 */
#include "kvcore/utils/parallelcompute.h"
#include "support/coretest.h"

#include <thread>

namespace kelvane::test {
namespace {

TEST(ParallelCompute, EveryBatchIsConsumedOnceOnTheProducersThread)
{
    for (const int threadCount : {1, 4}) {
        const ScopedThreadCount threads(threadCount);
        const std::thread::id producer = std::this_thread::get_id();
        std::vector<int> seen(200);
        // The inputs 0 to 199 map to 200 distinct slots, so a lost batch leaves 0, a repeated one
        // 2, and one consumed on another thread 9.
        ParallelCompute<int, int> pool([](int in, int& out) { out = 199 - in; },
                                       [&](int out) { seen[out] += std::this_thread::get_id() == producer ? 1 : 9; });
        ASSERT_EQ(pool.startup(), kOk);
        EXPECT_EQ(pool.startup(), kAlreadyStarted);
        pool.waitAll();
        for (int index = 0; index < 200; ++index) {
            int batch = index;
            pool.submit(batch);
        }
        pool.waitAll();
        EXPECT_EQ(seen, std::vector<int>(200, 1));
    }
}

TEST(ParallelCompute, ExceptionOnAWorkerReachesTheProducer)
{
    ParallelCompute<int, int> pool([](int, int&) { throw StatusError(kBounds); }, [](int) { ADD_FAILURE(); });
    ASSERT_EQ(pool.startup(), kOk);
    int batch = 0;
    pool.submit(batch);
    EXPECT_THROW(pool.waitAll(), StatusError);
}

} // namespace
} // namespace kelvane::test
