// Replaces this program's operator new, so that any one allocation can be made to fail on whichever thread it comes.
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
    tIsMarkedThread = true;
    gSpareMarkedThreads = others;
    const auto mesh = modelMesh(sphere({}, 2, 60));
    const SlicerSettings settings{.resolution = {10, 10, 5}, .mode = {1}};
    const auto whole = makeSlicer(mesh, settings);
    ASSERT_EQ(rasterizeAndFill(*whole), kOk);

    int failures = 0;
    for (long allowed = 0;; allowed += 1 + allowed / 64) {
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
        if (!struck)
            break;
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

} // namespace
} // namespace kelvane::test
