/*
 * Runs LayerSet's save and load against archives held in memory, sound, damaged and failing, and
 * checks the status, the number of archive calls and the failures logged. The fixture compresses
 * one job before each test and keeps its archive in `good`. From then on a test alters an archive
 * and calls load(), which puts a fresh LayerSet into `layers`; what must be done with the
 * compressed job has to come before the first load.
 */
#include "layersettest.h"

namespace kelvane::test {
namespace {

class Archive : public LayerSetTest {
protected:
    void SetUp() override
    {
        sliceWithSupport();
        good = kompressAndSave();
    }

    MemoryArchive good;
};

TEST_F(Archive, TheHeaderDescribesTheJob)
{
    const LayersHeader expected = {108, 128, 128, 128, 8, 12, 117, 84, 19, 38, 40, 40, 20, 8, 5, 12.8, 50, 4, 0, 0, 0};
    EXPECT_EQ(good.header, expected);
}

// The header has no padding, so every one of its 27 words belongs to a field that the comparison must read.
TEST(LayersHeaderComparison, SeesAChangeInAnyWord)
{
    const LayersHeader header;
    EXPECT_TRUE(header == LayersHeader());
    for (std::size_t offset = 0; offset < sizeof header; offset += 4) {
        LayersHeader changed = header;
        auto* const bytes = reinterpret_cast<unsigned char*>(&changed);
        // One bit is enough even for a floating-point word: 0.0 becomes a tiny number and not
        // -0.0, so it compares unequal.
        bytes[offset] ^= 1;
        EXPECT_TRUE(changed != header) << offset;
        EXPECT_FALSE(changed == header) << offset;
    }
}

TEST_F(Archive, ABadHeaderIsRefusedBeforeAnyFrameIsRead)
{
    struct Case {
        std::int32_t LayersHeader::*field;
        std::vector<std::int32_t> values;
    };
    // The view's origin is the centre of the print area, {160, 100}, less the offset. With
    // INT32_MIN that overflows; with INT32_MIN + 200 the origin x = 2147483608 still fits, but
    // adding the width of 128 passes INT32_MAX.
    const Case cases[] = {
        {&LayersHeader::width, {0, -16, 136, 32752, 32768}},    {&LayersHeader::height, {0, -1, 30000, 32768}},
        {&LayersHeader::layerCount, {-8, 12, INT32_MAX - 7}},   {&LayersHeader::offsetX, {INT32_MIN, INT32_MIN + 200}},
        {&LayersHeader::offsetY, {INT32_MIN, INT32_MIN + 200}},
    };
    const auto expectRefusal = [&](const LayersHeader& header, Status status) {
        MemoryArchive archive = good;
        archive.header = header;
        log.clear();
        EXPECT_EQ(load(archive), status);
        EXPECT_EQ(archive.calls, 1);
        EXPECT_EQ(log.hasFailure("load"), status != kWrongResolution);
    };
    for (const Case& c : cases) {
        for (const std::int32_t value : c.values) {
            SCOPED_TRACE(value);
            LayersHeader header = good.header;
            header.*c.field = value;
            expectRefusal(header, kInvalidArg);
        }
    }

    LayersHeader header = good.header;
    for (const double density : {40.2, 1e300, double(NAN)}) {
        header.densityY = density;
        expectRefusal(header, kWrongResolution);
    }
    // The density is still NaN from the loop, so the size must be judged before the resolution.
    header.size = 112;
    expectRefusal(header, kInvalidArg);
}

TEST_F(Archive, ExtremeValuesThatFitDrawNothingAmiss)
{
    // 160 - INT32_MAX is -2147483487, which still fits, and leaves the image wholly outside the
    // print area.
    good.header.offsetX = INT32_MAX;
    good.header.minZ = INT32_MIN;
    ASSERT_EQ(load(good), kOk);
    EXPECT_TRUE(projected(24).pixels.empty());
}

TEST_F(Archive, AnImpossibleFrameSizeIsRefused)
{
    struct Liar final : iArchiveForRead {
        Status readHeader(LayersHeader& read) override { return read = header, kOk; }
        Status getFrameSize(std::int32_t, FrameKind, std::int32_t& size) override { return size = frameSize, kOk; }
        // A load that reached this would return kNotImplemented, so kInvalidArg shows that the
        // size was refused before a read.
        Status readFrame(std::int32_t, FrameKind, std::span<std::uint8_t>) override { return kNotImplemented; }

        LayersHeader header;
        std::int32_t frameSize;
    } liar;
    liar.header = good.header;
    for (const std::int32_t size : {-1, INT32_MIN, INT32_MAX}) {
        liar.frameSize = size;
        EXPECT_EQ(LayerSet().load(liar), kInvalidArg) << size;
    }
}

TEST_F(Archive, ADamagedFrameFailsEveryTimeAndSpoilsNoOtherLayer)
{
    const Bytes key = good.frames.at({24, FrameKind::ModelKey});
    Bytes flipped = key;
    flipped[key.size() - 14] ^= 1; // in the checksum, which comes after every row has been decoded
    const Bytes damages[] = {flipped, Bytes(key.begin(), key.end() - 30), Bytes{1},
                             encodePlainPng(blackImage({128, 127})),
                             encodePlainPng(blackImage({256, 128}), {.bitDepth = 16})};
    for (const Bytes& damage : damages) {
        MemoryArchive archive = good;
        archive.frames[{24, FrameKind::ModelKey}] = archive.frames[{33, FrameKind::ModelDelta}] = damage;
        ASSERT_EQ(load(archive), kOk);
        // Layers 24 to 31 build on key layer 24, so 25 fails with it. Layer 34 draws although 33
        // does not, since a difference refers to its key layer and not to its neighbour. The
        // repeats make sure that a failure is not remembered as a picture.
        for (const int layer : {32, 24, 24, 25, 32, 33, 33, 34}) {
            Canvas canvas(*layers);
            const Status status = layers->generateProjectorView(layer, ProjectorMode::Layer, canvas.target());
            if (layer == 32 || layer == 34)
                EXPECT_TRUE(status == kOk && shows(canvas, good.modelLayer(layer))) << layer;
            else
                EXPECT_TRUE(failed(status) && canvas.at(0, 0) == Canvas::kUnwritten) << layer;
        }
    }
}

TEST_F(Archive, EveryFailingCallEndsTheOperationWithItsCode)
{
    // Saving makes one call for the header and one for each frame, hence `<=`.
    for (int call = 0; call <= int(good.frames.size()); ++call) {
        MemoryArchive archive;
        archive.failingCall = call;
        EXPECT_EQ(layers->save(archive), kStreamFailure);
        EXPECT_EQ(archive.calls, call + 1);
    }
    ASSERT_EQ(load(good), kOk);
    for (int call = 0, calls = good.calls; call < calls; ++call) {
        good.calls = 0;
        good.failingCall = call;
        EXPECT_EQ(load(good), kStreamFailure);
        EXPECT_EQ(good.calls, call + 1);
    }
    EXPECT_TRUE(log.hasFailure("save") && log.hasFailure("layer") && log.hasFailure("load"));
}

} // namespace
} // namespace kelvane::test
