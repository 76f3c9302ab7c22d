/*
 * Follows a job through LayerSet: slicing, pictures drawn from voxels, kompress(), save() and
 * load(). While `layers` holds a slicer, pictures come from the voxels; a successful kompress()
 * replaces it by frames, and a failed one keeps it. Frames lie in batches of eight layers, each
 * with a key layer and differences from it, and the models are compressed before the support tips.
 * save() therefore returns kBounds until the frames it needs exist. Some tests overlap these calls
 * on two threads, with HeldCompression and StallingArchive fixing the order of events where it
 * matters.
 */
#include "layersettest.h"

#include "kvcore/slicing/blockstorage/supportscontainersset.h"
#include "kvcore/slicing/save/edgedetector.h"
#include "support/progresslog.h"

#include <thread>

namespace kelvane::test {
namespace {

using Frames = LayerSetTest;

TEST_F(Frames, ALayerIsTheSameOnDemandCompressedAndLoaded)
{
    for (const std::uint8_t mode : {4, 0x28}) {
        slice(defaultSlicingParameters(mode));
        std::vector<Canvas> onDemand;
        for (int layer = 0; layer < 48; ++layer)
            onDemand.push_back(projected(layer));

        MemoryArchive archive = kompressAndSave();
        double volume = 0;
        for (int layer = 0; layer < 48; ++layer) {
            // At 40 by 40 pixels and 20 layers to a unit of length, 32000 lit pixels make one unit
            // of volume.
            volume += litArea(archive.modelLayer(layer)) / (40 * 40 * 20);
            EXPECT_TRUE(shows(onDemand[layer], archive.modelLayer(layer))) << layer;
            EXPECT_TRUE(projected(layer).pixels == onDemand[layer].pixels) << layer;
        }
        // Every voxel that the surface touches is solid, so a flat model comes out a layer thicker.
        EXPECT_NEAR(volume / enclosedVolume(smallTetrahedron()), 1.1, 0.1);

        ASSERT_EQ(load(archive), kOk);
        EXPECT_EQ(layers->header(), archive.header);
        for (int layer = 47; layer >= 0; --layer)
            EXPECT_TRUE(projected(layer).pixels == onDemand[layer].pixels) << layer;
    }
}

TEST_F(Frames, OnlyThoseThatHoldSomethingAreSaved)
{
    sliceWithSupport();
    const MemoryArchive archive = kompressAndSave();
    std::map<FrameKind, std::vector<int>> saved;
    for (const auto& [key, frame] : archive.frames)
        if (key.first < 16)
            saved[key.second].push_back(key.first);
    // The stem fills layers 0 to 9, so layers 1 to 7 equal key layer 0 and layer 9 equals key
    // layer 8: no difference is stored. Layers 10 to 15 lack the stem that layer 8 shows, so even
    // the black ones need a difference.
    EXPECT_EQ(saved[FrameKind::ModelKey], (std::vector{0, 8}));
    EXPECT_EQ(saved[FrameKind::ModelDelta], (std::vector{10, 11, 12, 13, 14, 15}));
    // The tip lies in layers 9 to 11. Its key layer 8 is black and is not saved, yet the
    // differences from it are: a missing key stands for black.
    EXPECT_EQ(saved[FrameKind::SupportsKey], std::vector<int>());
    EXPECT_EQ(saved[FrameKind::SupportsDelta], (std::vector{9, 10, 11}));
    EXPECT_EQ(litArea(archive.modelLayer(7)), 36);
    EXPECT_EQ(litArea(archive.tipsLayer(11)), 4);

    // Each is what plain libpng makes of its picture: 8-bit grey, 96 pixels a metre, default compression.
    for (const auto& [key, frame] : archive.frames)
        EXPECT_EQ(encodePlainPng(decodePlainPng(frame)), frame) << key.first;
}

// The 64-bit, the 32-bit and the native build all compare with these digests.
TEST_F(Frames, AreTheSameBytesInEveryBuildAndOnAnyNumberOfThreads)
{
    const std::pair<std::uint8_t, std::uint32_t> digests[] = {
        {1, 0x7A416A98}, {4, 0xBD8F4EA0}, {16, 0x9A6D945B}, {0x48, 0xEDC09AD6}};
    for (const auto& [mode, digest] : digests) {
        SlicingParameters parameters = defaultSlicingParameters(mode);
        parameters.edgeFilter = {EdgeFilterMode::Blur7x7, 200, 240, 0, 3};
        parameters.calibrationGrid[4][0] = 0.53f;
        parameters.calibrationGrid[8][1] = 0.96f;
        // Both thread counts must meet one digest, so the frames must not depend on the order in
        // which threads finish.
        for (const int threads : {1, 5}) {
            const ScopedThreadCount count(threads);
            slice(parameters);
            EXPECT_EQ(kompressAndSave().digest(), digest) << "mode " << +mode << " on " << threads << " threads";
        }
    }
}

TEST_F(Frames, TheEdgeFilterStartsAfterItsStartLayer)
{
    slice();
    const MemoryArchive plain = kompressAndSave();
    const int lowest = plain.header.minZ;

    struct Case {
        int startLayer, firstOnDemand, firstCompressed;
    };
    // Drawn on demand, filtering begins at the lowest layer plus the start layer plus one.
    // Compression does the same except for start layer 0, where it filters from the first layer.
    // INT32_MAX must not overflow when it is added to the lowest layer; 999 lies above all layers
    // checked, so nothing is filtered.
    for (const Case& c : {Case{3, lowest + 4, lowest + 4}, Case{0, lowest + 1, 0}, Case{INT32_MAX, 999, 999}}) {
        const EdgeFilterOptions options = {EdgeFilterMode::Precise5x5, 100, 200, 0, c.startLayer};
        const auto expected = [&](int layer, int firstFiltered) {
            Image8 image = plain.modelLayer(layer);
            if (layer >= firstFiltered)
                throwIfFailed(EdgeDetector().apply(image, options));
            return image;
        };
        SlicingParameters parameters = defaultSlicingParameters();
        parameters.edgeFilter = options;
        slice(parameters);
        // Must come before kompressAndSave(), or the pictures would be drawn from frames and
        // follow the other rule.
        for (int layer = lowest - 1; layer < lowest + 10; ++layer)
            EXPECT_TRUE(shows(projected(layer), expected(layer, c.firstOnDemand))) << c.startLayer << ": " << layer;
        const MemoryArchive filtered = kompressAndSave();
        for (int layer = lowest - 1; layer < lowest + 10; ++layer)
            EXPECT_EQ(filtered.modelLayer(layer), expected(layer, c.firstCompressed)) << c.startLayer << ": " << layer;
    }
    ASSERT_FALSE(plain.modelLayer(lowest).isEmpty()) << "only this layer tells the two rules apart";
}

TEST_F(Frames, AnEmptyBatchDoesNotStandInForTheNextFilledOne)
{
    slice();
    const MemoryArchive archive = kompressAndSave();
    ASSERT_FALSE(archive.modelLayer(24).isEmpty());
    // Layers 3 and 127 lie in batches 0 and 15, which hold nothing. Each is followed at once by
    // layer 24 of batch 3, which must not inherit the emptiness.
    for (const int layer : {3, 24, 16, 27, 127, 24})
        EXPECT_TRUE(shows(projected(layer), archive.modelLayer(layer))) << layer;
}

TEST_F(Frames, PicturesAndSavingAreSafeWhileAnotherThreadCompresses)
{
    sliceWithSupport();
    const MemoryArchive expected = kompressAndSave();
    for (int round = 0; round < 5; ++round) {
        sliceWithSupport();
        std::atomic<bool> refused = false;
        // Declared after `refused`, so it is joined before the flag that it writes goes away.
        const std::jthread worker([&] { refused = failed(layers->kompress({})); });
        MemoryArchive archive;
        Status saved = kBounds;
        // save() returns kBounds until the frames are done; `refused` ends the loop if the
        // compression fails, since save() would then go on returning kBounds. Steps of 7 modulo 40
        // reach all of layers 0 to 39: 9, 16, 23, 30, 37, 4 and so on.
        for (int layer = 9; saved == kBounds && !refused; layer = (layer + 7) % 40) {
            EXPECT_TRUE(shows(projected(layer), expected.modelLayer(layer))) << layer;
            EXPECT_TRUE(shows(projected(10, ProjectorMode::SupportTips), expected.tipsLayer(10)));
            saved = layers->save(archive);
        }
        EXPECT_EQ(archive.digest(), expected.digest());
    }
}

TEST_F(Frames, AreMadeOnceAndBeforeSaving)
{
    slice();
    MemoryArchive archive;
    EXPECT_EQ(layers->save(archive), kBounds);
    EXPECT_NE(layers->slicer(), nullptr);

    const ProgressLog progress;
    ProgressReporter reporter(progress.callback);
    ASSERT_EQ(layers->kompress({&reporter}), kOk);
    ASSERT_FALSE(progress.fractions.empty());
    // Without supports there is one run; with tips the fraction falls back at the start of the
    // second, as HeldCompression relies on.
    EXPECT_TRUE(std::ranges::is_sorted(progress.fractions));
    EXPECT_EQ(layers->slicer(), nullptr);
    EXPECT_EQ(layers->kompress({}), kPointer);
}

TEST_F(Frames, AFailedCompressionKeepsTheVoxels)
{
    SlicingParameters parameters = defaultSlicingParameters();
    parameters.edgeFilter = {EdgeFilterMode(6), 0, 0, 0, 10};
    slice(parameters);
    EXPECT_EQ(layers->kompress({}), kInvalidArg);
    EXPECT_TRUE(log.hasFailure("kompress"));
    EXPECT_NE(layers->slicer(), nullptr);
    MemoryArchive archive;
    EXPECT_EQ(layers->save(archive), kBounds);
}

// The frames of the layers below `end`.
MemoryArchive::Frames framesBelow(const MemoryArchive& archive, std::int32_t end)
{
    MemoryArchive::Frames below;
    for (const auto& [key, frame] : archive.frames)
        if (key.first < end)
            below.emplace(key, frame);
    return below;
}

TEST_F(Frames, ASaveAfterAFailedCompressionWritesOnlyTheBatchesThatHaveEveryFrame)
{
    const ScopedThreadCount threads(1); // so that no batch after the failing one is done
    // The models lie in layers 18 to 37, and the tip in layers 30 to 33.
    const auto slicer = [] {
        auto slicer = sliceSolid(smallTetrahedron());
        addSupport(*slicer, {{0, 88, 0}, {6, 94, 31}}, {{2, 90, 30}, {4, 92, 34}});
        return slicer;
    };
    create(slicer());
    const MemoryArchive whole = kompressAndSave();

    struct Case {
        bool inModels;
        std::int32_t firstMissing, stored; // layers
    };
    // The tips' run starts when the models' has ended. If the models fail, no batch has its tips'
    // frames and nothing is stored; if the tips fail at layer 32, the four batches below it are
    // complete.
    for (const Case& c : {Case{true, 24, 0}, Case{false, 32, 32}}) {
        auto job = slicer();
        // Without these leaves of the volume, its frames end in the batch of the first.
        const std::int32_t bottom = job->getContainers().box().origin.z;
        BitsContainer& leaves = c.inModels ? job->getContainers().level1 : job->getSupportsContainers()->tips.level1;
        // The blocks above the removed leaves still call themselves mixed, so reading them ends in
        // kPointer.
        leaves.removeIf([&](Int3 origin, const Block1&) { return origin.z >= bottom + c.firstMissing; });
        create(std::move(job));
        EXPECT_EQ(layers->kompress({}), kPointer) << c.inModels;

        MemoryArchive archive;
        EXPECT_EQ(layers->save(archive), kBounds) << c.inModels;
        // Even a save that fails for want of frames has written the header by then.
        EXPECT_EQ(archive.header, whole.header);
        EXPECT_EQ(archive.frames, framesBelow(whole, c.stored)) << c.inModels;
    }
    // Shows that the 32 stored layers include a tip's frame, so the second case would notice if
    // those were dropped.
    EXPECT_TRUE(framesBelow(whole, 32).contains({31, FrameKind::SupportsDelta}));
}

// Holds the compression at its first report that six tasks of four layers are done, in the models' run or in the
// tips', until it is released. Every report before it is let through: each waits out the reporter's interval.
struct HeldCompression {
    enum Run { Models = 1, Tips };

    // Must run before the compression thread starts, since the plain members are not atomic and
    // belong to that thread from then on.
    static void reset(Run run)
    {
        heldRun = run;
        currentRun = Models;
        last = 0;
        held = released = false;
    }

    static void KELVANE_CALL progress(double fraction)
    {
        // A fraction below the last one marks the start of the tips' run: 0.9 followed by 0.1, for
        // example, turns Models into Tips.
        currentRun += fraction < last;
        last = fraction;
        if (held)
            return;
        // The 128 layers make 32 tasks of four, so six tasks are 24 layers, or batches 0 to 2.
        if (currentRun == heldRun && fraction >= 6.0 / 32) {
            held = true;
            waitFor(released);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ProgressReporter::kIntervalMs + 1));
    }

    // A flag that is not set in time fails the test instead of hanging it.
    static void waitFor(const std::atomic<bool>& flag)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!flag) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "waited in vain";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static inline int heldRun, currentRun;
    static inline double last;
    static inline std::atomic<bool> held, released;
};

// Takes no frame of layer 16 or above until the compression has ended, and releases the compression once it waits.
class StallingArchive final : public iArchiveForWrite {
public:
    explicit StallingArchive(const std::atomic<bool>& compressed) : compressed_(compressed) {}

    Status writeHeader(const LayersHeader& header) override { return archive.writeHeader(header); }

    Status writeFrame(std::int32_t layer, FrameKind kind, std::span<const std::uint8_t> frame) override
    {
        // Layer 16 begins batch 2, the last one done when the save began. The release must come
        // before the wait, or the two threads would wait for each other.
        if (layer >= 16) {
            HeldCompression::released = true;
            HeldCompression::waitFor(compressed_);
        }
        return archive.writeFrame(layer, kind, frame);
    }

    MemoryArchive archive;

private:
    const std::atomic<bool>& compressed_;
};

// A save fails at the first batch whose frames are not all there. One that gets past the batches that were done when
// it began, and finds the rest done by then, holds every frame.
TEST_F(Frames, ASaveThatOverlapsTheCompressionFailsOrHoldsEveryFrame)
{
    sliceWithSupport();
    const MemoryArchive whole = kompressAndSave();
    // Held in the models' run, no batch has its tips' frames yet and the save fails at once. Held
    // in the tips' run, batches 0 to 2 are whole, so the save gets to layer 16 or above and waits
    // there for the rest.
    for (const auto& [run, status] : {std::pair{HeldCompression::Models, kBounds}, {HeldCompression::Tips, kOk}}) {
        sliceWithSupport();
        HeldCompression::reset(run);
        std::atomic<bool> compressed = false;
        std::jthread compression([&] {
            const ScopedThreadCount threads(1); // so that the reports come before every task
            ProgressReporter reporter(HeldCompression::progress);
            EXPECT_EQ(layers->kompress({&reporter}), kOk);
            compressed = true;
        });
        HeldCompression::waitFor(HeldCompression::held);

        StallingArchive stalling(compressed);
        const Status saved = layers->save(stalling);
        // When the save failed, nothing else has released the compression, and the join would last
        // until waitFor gives up.
        HeldCompression::released = true;
        compression.join();
        EXPECT_EQ(saved, status) << run;
        if (saved == kOk)
            EXPECT_EQ(stalling.archive.frames, whole.frames) << run;
        else
            EXPECT_TRUE(stalling.archive.frames.empty()) << run;
    }
}

TEST_F(Frames, OfTwoCompressionsStartedTogetherOneRunsAndTheOtherIsRefused)
{
    sliceWithSupport();
    const MemoryArchive whole = kompressAndSave();
    for (int round = 0; round < 3; ++round) {
        sliceWithSupport();
        log.clear();
        // Not std::latch: where there is no futex, the standard library's wait can miss its wake-up and sleep for good.
        std::atomic<int> arrived = 0;
        Status results[2];
        {
            const auto compress = [&](Status& result) {
                ++arrived;
                // Each thread waits here for the other, so that both call kompress() at nearly the
                // same time.
                while (arrived < 2)
                    std::this_thread::yield();
                result = layers->kompress({});
            };
            const std::jthread first(compress, std::ref(results[0])), second(compress, std::ref(results[1]));
        }
        EXPECT_EQ(std::ranges::count(results, kOk), 1);
        EXPECT_EQ(std::ranges::count(results, kPointer), 1);
        EXPECT_EQ(log.failures(), std::vector<std::string>{"kompress"});
        MemoryArchive archive;
        EXPECT_EQ(layers->save(archive), kOk);
        EXPECT_EQ(archive.frames, whole.frames);
    }
}

TEST_F(Frames, AFailedCompressionIsLoggedAtEveryStepThatItEnds)
{
    const ScopedThreadCount threads(1); // so that the first failing layer is the only one
    struct Case {
        std::uint8_t mode;
        bool filterFails; // else a leaf of the volume is missing
        Status status;
        std::vector<std::string> steps;
    };
    // The log holds the innermost step first. A missing leaf passes through processLayers where a
    // layer is one plane of voxels, and through collectLayers where it is two.
    const Case cases[] = {
        {4, true, kInvalidArg, {"apply", "haveBatch", "run", "kompressMain", "kompress"}},
        {4, false, kPointer, {"mixedBlock2", "enumBlocksInLayer", "processLayers", "run", "kompressMain", "kompress"}},
        {0x28,
         false,
         kPointer,
         {"mixedBlock2", "enumBlocksInLayer", "collectLayers", "run", "kompressMain", "kompress"}},
    };
    for (const Case& c : cases) {
        SlicingParameters parameters = defaultSlicingParameters(c.mode);
        if (c.filterFails)
            parameters.edgeFilter = {EdgeFilterMode(6), 0, 0, 0, 0};
        auto slicer = sliceSolid(smallTetrahedron(), parameters);
        if (!c.filterFails) {
            BitsContainer& leaves = slicer->getContainers().level1;
            leaves.remove(leaves.originAt(0));
        }
        layers = std::make_unique<LayerSet>();
        ASSERT_EQ(layers->create(std::move(slicer)), kOk);
        log.clear();
        EXPECT_EQ(layers->kompress({}), c.status) << +c.mode;
        EXPECT_EQ(log.failures(), c.steps) << +c.mode;
    }
}

TEST_F(Frames, AModeWithoutADownsamplerOfItsFactorsIsRefused)
{
    for (const std::uint8_t mode : {2, 0x23, 0x24}) {
        auto slicer = sliceSolid(smallTetrahedron());
        slicer->settings.mode = {mode};
        EXPECT_EQ(LayerSet().create(std::move(slicer)), kInvalidArg) << +mode;
    }
}

} // namespace
} // namespace kelvane::test
