// A host whose address space is nearly all taken: the engine's stages get by on the threads that can still be made,
// or fail with kOutOfMemory, as a task does that cannot start, and once the space is back the same work gives what it
// gives on a roomy machine.
#include "kvcore/slicing/layers/layerset.h"
#include "support/coretest.h"
#include "support/slicedjobs.h"
#include "support/slicerjob.h"
#include "support/volumes.h"
#include "support/windows/addressspacehold.h"
#include "support/windows/longtasks.h"

#include <functional>

namespace kelvane::test {
namespace {

class AddressSpace : public testing::Test {
protected:
    // Engine lines would be allocated too; only the host's own checks speak here.
    AddressSpace() { setLogTarget(nullptr, LogLevel::Error); }

    // The work runs with all but `left` bytes taken, where it must succeed or run out of memory, and then again with
    // the space given back, unless it succeeded.
    template <class Job>
    void runShortOfSpace(const std::function<Job()>& make, const std::function<Status(Job&)>& work,
                         const std::function<void(Job&)>& check)
    {
        for (const std::size_t megabytes : {1, 4, 16, 48}) {
            Job job = make();
            AddressSpaceHold hold(megabytes << 20);
            const Status status = guarded([&] { return work(job); });
            hold.release();
            if (status != kOk) {
                ASSERT_EQ(status, kOutOfMemory) << megabytes << " MB left";
                ASSERT_EQ(work(job), kOk) << megabytes << " MB left";
            }
            check(job);
        }
    }

    ScopedEnvironment env;
    const ScopedThreadCount threads{8};
};

TEST_F(AddressSpace, LayersAreCompressedOrTheCompressionCanBeRunAgain)
{
    env.geometry = kTinyPrinter;
    using Job = std::unique_ptr<LayerSet>;
    const auto make = [] {
        auto slicer = sliceSolid(smallTetrahedron());
        addSupport(*slicer, {{0, 88, 0}, {6, 94, 10}}, {{2, 90, 9}, {4, 92, 12}});
        auto layers = std::make_unique<LayerSet>();
        throwIfFailed(layers->create(std::move(slicer)));
        return layers;
    };
    MemoryArchive clean;
    {
        const Job layers = make();
        ASSERT_EQ(layers->kompress({}), kOk);
        ASSERT_EQ(layers->save(clean), kOk);
    }
    runShortOfSpace<Job>(
        make, [](Job& layers) { return layers->kompress({}); },
        [&](Job& layers) {
            MemoryArchive archive;
            ASSERT_EQ(layers->save(archive), kOk);
            EXPECT_EQ(archive.frames, clean.frames);
        });
}

TEST_F(AddressSpace, ModelsAreSlicedOrTheSlicingCanBeRunAgain)
{
    const auto mesh = modelMesh(sphere({}, 2, 60));
    const SlicerSettings settings{.resolution = {10, 10, 5}, .mode = {1}};
    const auto clean = solidify(sphere({}, 2, 60), settings);
    using Job = std::unique_ptr<CSlicerImpl>;
    // Each run has a slicer of its own, as each slicing task has.
    runShortOfSpace<Job>(
        [] { return nullptr; },
        [&](Job& slicer) {
            slicer = makeSlicer(mesh, settings);
            return rasterizeAndFill(*slicer);
        },
        [&](Job& slicer) { EXPECT_TRUE(sameBlocks(slicer->getContainers(), clean->getContainers())); });
}

// A task that cannot have a thread of the system's pool for want of address space is refused as out of memory, with
// its line, and starts as ever once there is room again. The first of them is the first task of this program, so that
// the pool has no idle thread yet to lend it.
TEST(AddressSpaceForTasks, ATaskThatTheSystemCannotRunIsRefusedAsOutOfMemory)
{
    for (const std::size_t megabytes : {1, 4, 16, 48}) {
        TaskSink sink;
        const ComPtr<Task> task = makeTask([](ProgressRange, const CancelFlag&, ComPtr<IUnknown>&) { return S_OK; });
        HRESULT started = S_OK;
        {
            const CapturedLog log;
            AddressSpaceHold hold(megabytes << 20);
            started = task->startTask(nullptr, &sink);
            hold.release();
            if (started != S_OK) {
                EXPECT_EQ(log.failures(), std::vector<std::string>{"startTask"}) << megabytes << " MB left";
            }
        }
        if (started != S_OK) {
            ASSERT_EQ(started, E_OUTOFMEMORY) << megabytes << " MB left";
            ASSERT_EQ(task->startTask(nullptr, &sink), S_OK) << megabytes << " MB left";
        }
        EXPECT_EQ(sink.wait(), S_OK) << megabytes << " MB left";
    }
}

} // namespace
} // namespace kelvane::test
