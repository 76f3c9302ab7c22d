// Replaces this program's operator new, so that any one allocation can be made to fail on whichever thread it comes.
#include "kvcore/slicing/main/rasterizer.h"
#include "kvcore/utils/parallelcompute.h"
#include "support/coretest.h"
#include "support/failingallocations.h"
#include "support/slicerjob.h"
#include "support/volumes.h"

namespace kelvane::test {
namespace {

Status rasterizeAndFillGuarded(CSlicerImpl& slicer)
try {
    return rasterizeAndFill(slicer);
}
KV_GUARD

// With `others` set, only allocations on the rasteriser's threads, the fill's workers and the walls' compressors fail.
void expectEveryFailureEndsTheStage(bool others)
{
    const ScopedEnvironment env;
    const ScopedThreadCount threads(3);
    // Threads that are there already begin the runs that the stage's loops hand them at once, where new ones might
    // start only once the stage has taken the runs back to do them itself.
    KeepWorkers workers;
    workers.pool();
    tIsMarkedThread = true;
    gSpareMarkedThreads = others;
    const auto mesh = modelMesh(sphere({}, 2, 60));
    const SlicerSettings settings{.resolution = {10, 10, 5}, .mode = {1}};
    const auto whole = makeSlicer(mesh, settings);
    ASSERT_EQ(rasterizeAndFill(*whole), kOk);

    // How much the other threads allocate depends on how soon they start: a run with too few allocations to reach the
    // failing one is tried again a few times before the count is taken to be past the last.
    constexpr int kTries = 10;
    int failures = 0;
    for (long allowed = 0, unstruck = 0; unstruck < (others ? kTries : 1);) {
        const auto slicer = makeSlicer(mesh, settings);
        gAllocationsLeft = allowed;
        const Status status = rasterizeAndFillGuarded(*slicer);
        const bool struck = gAllocationsLeft.exchange(-1) < 0;
        if (failed(status)) {
            ASSERT_EQ(status, kOutOfMemory) << allowed;
            ++failures;
        } else {
            ASSERT_TRUE(sameBlocks(slicer->getContainers(), whole->getContainers())) << allowed;
        }
        if (struck) {
            unstruck = 0;
            allowed += 1 + allowed / 64;
        } else {
            ++unstruck;
        }
    }
    gSpareMarkedThreads = false;
    // The walls are always compressed on a worker of the pool.
    EXPECT_GT(failures, others ? 0 : 20);
}

TEST(OutOfMemory, AnyFailedAllocationEndsTheStageWithItsCode)
{
    expectEveryFailureEndsTheStage(false);
}

TEST(OutOfMemory, FailureOnAnyOtherThreadReachesTheStage)
{
    expectEveryFailureEndsTheStage(true);
}

// Counts the errors logged, without allocating: any allocation may be the one to fail.
class ErrorCount final : iLogTarget {
public:
    ErrorCount() { setLogTarget(this, LogLevel::Error); }
    ~ErrorCount() { setLogTarget(nullptr, LogLevel::Warning); }

    int value() const { return count_; }

private:
    void log(LogLevel, LogCategory, const char*) override { ++count_; }

    std::atomic<int> count_ = 0;
};

// Running out of memory, the rasteriser and the walls' pool leave the line to the stage or the task above them.
TEST(OutOfMemory, TheRasteriserAndThePoolLogNothingOfTheirOwn)
{
    const ScopedEnvironment env;
    const ScopedThreadCount threads(3);
    // Made first, since a pool that cannot have all its threads makes do with fewer, which is no failure.
    KeepWorkers workers;
    workers.pool();
    const ErrorCount errors;
    // Runs the work with allocation `allowed` failing, and tells whether the work came that far.
    const auto struck = [](long allowed, const std::function<Status()>& work) {
        gAllocationsLeft = allowed;
        const Status status = work();
        const bool reached = gAllocationsLeft.exchange(-1) < 0;
        EXPECT_EQ(status, reached ? kOutOfMemory : kOk) << "with allocation " << allowed << " failing";
        return reached;
    };

    TransformedTriangleStream triangles;
    triangles.add(modelMesh(sphere({}, 2, 60)), {});
    const QuadraticWarp warp(kIdentityGrid, {10, 10}, {64, 64});
    const CancelFlag never = false;
    for (long allowed = 0;; allowed += 1 + allowed / 16) {
        ContainersSet volume = makeVolume({{-30, -30, -30}, {30, 30, 30}});
        if (!struck(allowed, [&] { return rasterizeTriangles(triangles, volume, Double3::all(10), warp, {}, never); }))
            break;
    }
    for (long allowed = 0;; ++allowed) {
        ParallelCompute<int, int> pool([](int, int&) {}, [](int) {});
        if (!struck(allowed, [&] { return pool.startup(); }))
            break;
    }
    EXPECT_EQ(errors.value(), 0);
}

} // namespace
} // namespace kelvane::test
