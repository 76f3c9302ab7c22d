// A host may unload the library as soon as it has heard the last of it, even while a parallel stage has just ended.
#include "support/windows/hostarchive.h"
#include "support/windows/viewtest.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kelvane::test {
namespace {

// A small job that leaves its model, its supports and its layers behind.
ComPtr<iLayers> runJob(HostView& host)
{
    host.addModel(box({0, 0, kPlate + 3}, {1, 0.6f, kPlate + 5}));
    host.growSupports();
    return host.slice(defaultSlicingParameters(4)).result;
}

TEST(Unloading, RightAfterAParallelStageNeitherCrashesNorHangs)
{
    // The emulated 32-bit build runs one round.
    const int rounds = sizeof(void*) == 8 ? 3 : 1;
    for (int round = 0; round < rounds; ++round) {
        // Declared before the library, so that they outlive it and see every reference given back.
        TaskSink sink;
        HostArchive archive;
        Host host;
        ASSERT_EQ(host.createApplication(), S_OK);
        {
            HostView view(host);
            view.openView();
            const ComPtr<iLayers> layers = runJob(view);
            ASSERT_TRUE(layers);
            ASSERT_EQ(layers->kompress(nullptr), S_OK);
            ASSERT_EQ(layers->save(&archive, 0, 0), S_OK);

            // The slicing task may still be on its way out of the library when the host hears of it.
            const SlicingParameters parameters = defaultSlicingParameters(4);
            ComPtr<ITask> task;
            ASSERT_EQ(view.view->StartSlicing(&parameters, nullptr, &sink, task.put()), S_OK);
            ASSERT_EQ(sink.wait(), S_OK);
            ASSERT_TRUE(sink.takeResult<iLayers>());
        }
        host.app.reset();
    }
}

// The committed memory that belongs to this process alone, counted region by region, since Wine reports no private
// usage of its own.
double privateMegabytes()
{
    std::size_t bytes = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* address = nullptr; VirtualQuery(address, &region, sizeof region) == sizeof region;
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            bytes += region.RegionSize;
    }
    return bytes / double(1 << 20);
}

// What is allocated from every heap of the process and not yet freed, the library's included.
double liveHeapMegabytes()
{
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(DWORD(heaps.size()), heaps.data()));
    std::size_t bytes = 0;
    for (const HANDLE heap : heaps) {
        HeapLock(heap);
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                bytes += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return bytes / double(1 << 20);
}

double workingSetMegabytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
    return counters.WorkingSetSize / double(1 << 20);
}

// The smallest of a few readings, since a task that has just completed may still be letting go of its memory.
double settledLiveHeapMegabytes()
{
    double least = liveHeapMegabytes();
    for (int reading = 0; reading < 10; ++reading) {
        Sleep(20);
        least = std::min(least, liveHeapMegabytes());
    }
    return least;
}

using Memory = ViewTest;

// The private bytes and the working set swing by the allocator's whims; what stays allocated does not.
TEST_F(Memory, TwentyJobsInOneProcessDoNotGrowIt)
{
    // The emulated 32-bit build runs a few.
    constexpr int kWarmUp = sizeof(void*) == 8 ? 3 : 2;
    constexpr int kJobs = sizeof(void*) == 8 ? 20 : 5;
    struct {
        double live, privateBytes, workingSet;
    } warm{};
    for (int job = 0; job < kJobs; ++job) {
        if (job == kWarmUp)
            warm = {settledLiveHeapMegabytes(), privateMegabytes(), workingSetMegabytes()};
        {
            const ComPtr<iLayers> layers = runJob(*this);
            ASSERT_TRUE(layers);
            HostArchive archive;
            ASSERT_EQ(layers->kompress(nullptr), S_OK);
            ASSERT_EQ(layers->save(&archive, 0, 0), S_OK);
        }
        ASSERT_EQ(view->ClearSupports(), S_OK);
        SAFEARRAY* models = nullptr;
        ASSERT_EQ(view->ListModels(&models), S_OK);
        IUnknown** items = nullptr;
        ASSERT_EQ(SafeArrayAccessData(models, reinterpret_cast<void**>(&items)), S_OK);
        ASSERT_EQ(models->rgsabound[0].cElements, 1u);
        ASSERT_EQ(view->RemoveModel(items[0]), S_OK);
        SafeArrayUnaccessData(models);
        SafeArrayDestroy(models);
        // A removed model keeps its mesh until the next frame.
        drawFrame();
    }
    const double live = settledLiveHeapMegabytes();
    std::printf("After %i jobs, with their growth since job %i: %.2f MB allocated (%+.3f), %.1f MB private (%+.1f), "
                "%.1f MB working set (%+.1f)\n",
                kJobs, kWarmUp, live, live - warm.live, privateMegabytes(), privateMegabytes() - warm.privateBytes,
                workingSetMegabytes(), workingSetMegabytes() - warm.workingSet);
    // The host's log keeps each line.
    EXPECT_LT(live - warm.live, 0.25);
}

} // namespace
} // namespace kelvane::test
