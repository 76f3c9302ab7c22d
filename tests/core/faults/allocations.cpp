// Any allocation of a stage may fail. The stage then ends with kOutOfMemory and leaves nothing behind, and the same
// stage run again gives what it gives without failures.
#include "kvcore/image/pngcodec.h"
#include "kvcore/mesh/drop.h"
#include "kvcore/mesh/load.h"
#include "kvcore/mesh/modelmesh.h"
#include "kvcore/slicing/layers/layerset.h"
#include "kvcore/utils/failure.h"
#include "support/coretest.h"
#include "support/failingallocations.h"
#include "support/memorystream.h"
#include "support/shapes.h"
#include "support/slicedjobs.h"
#include "support/supportsjob.h"

#include <zlib.h>

#include <functional>

namespace kelvane::test {
namespace {

constexpr long kStepDivisor = sizeof(void*) == 8 ? 16 : 3;

class AllocationFaults : public CoreTest {
protected:
    // The captured log would allocate too, and must not throw.
    AllocationFaults() { setLogTarget(nullptr, LogLevel::Error); }

    // What a run of a stage gives: its code, and a digest of its result on success. The stage makes its inputs, then
    // runs its work through run().
    using Stage = std::function<Status(std::uint64_t& digest)>;

    // The stage whole, then with allocation n failing, for n from 0 in steps that grow by a part of n. The emulated
    // 32-bit build takes a smaller sample.
    void failInTurn(const Stage& stage)
    {
        std::uint64_t whole = 0;
        ASSERT_EQ(stage(whole), kOk);
        int failures = 0;
        forEachFault([&] {
            std::uint64_t digest = 0;
            const Status status = stage(digest);
            if (failed(status)) {
                ASSERT_EQ(status, kOutOfMemory) << "with allocation " << allowed_ << " failing";
                ++failures;
            } else {
                ASSERT_EQ(digest, whole) << "with allocation " << allowed_ << " failing";
            }
        });
        EXPECT_GT(failures, 10);
    }

    enum class Faults { Sampled, Every };

    // Calls the attempt, which counts its work through run(), with allocation n failing, for the sample of n that
    // failInTurn takes or for every n, until a run makes fewer allocations than are allowed.
    void forEachFault(const std::function<void()>& attempt, Faults faults = Faults::Sampled)
    {
        for (allowed_ = 0;; allowed_ += faults == Faults::Every ? 1 : 1 + allowed_ / kStepDivisor) {
            attempt();
            if (!struck_ || testing::Test::HasFatalFailure())
                break;
        }
        allowed_ = -1;
    }

    long allowed() const { return allowed_; }

    // Runs the work with the allocations counted.
    Status run(const std::function<Status()>& work)
    {
        gAllocationsLeft = allowed_;
        const Status status = guarded(work);
        struck_ = gAllocationsLeft.exchange(-1) < 0 && allowed_ >= 0;
        return status;
    }

    // For run() alone: no allocation may succeed.
    void allowNone() { allowed_ = 0; }

private:
    long allowed_ = -1;
    bool struck_ = false;
};

TEST_F(AllocationFaults, LoadingAndRepairingAMesh)
{
    Triangles open = sphere({1, 2, 3}, 4, 300);
    open.pop_back();
    const std::string stl = binaryStl(open);
    failInTurn([&](std::uint64_t& digest) {
        MemoryStream stream(stl);
        ModelMesh mesh;
        LoadInfo info;
        KV_PROPAGATE(run([&] { return load(mesh, stream, MeshFormat::Stl, {.smooth = true}, info); }));
        digest = mesh.triangleCount() * 1000 + mesh.vertices.size();
        return kOk;
    });
}

TEST_F(AllocationFaults, SearchingAndGrowingSupports)
{
    const ScopedThreadCount threads(3);
    failInTurn([&](std::uint64_t& digest) {
        SupportsJob job;
        job.add(box({0, 0, 3}, {1, 0.6f, 4}));
        KV_PROPAGATE(run([&] {
            job.generate();
            return kOk;
        }));
        digest = job.tipCount();
        return kOk;
    });
}

TEST_F(AllocationFaults, CompressingAndSavingLayers)
{
    env.geometry = kTinyPrinter;
    const ScopedThreadCount threads(3);
    failInTurn([&](std::uint64_t& digest) {
        auto slicer = sliceSolid(smallTetrahedron());
        addSupport(*slicer, {{0, 88, 0}, {6, 94, 10}}, {{2, 90, 9}, {4, 92, 12}});
        LayerSet layers;
        MemoryArchive archive;
        KV_PROPAGATE(run([&] {
            KV_CHECK(layers.create(std::move(slicer)));
            KV_CHECK(layers.kompress({}));
            return layers.save(archive);
        }));
        digest = archive.digest();
        return kOk;
    });
}

// A compression that ran out of memory, wherever it did, leaves the layers to the next, which makes every frame of a
// clean run.
TEST_F(AllocationFaults, ACompressionThatRanOutOfMemoryCanBeRunAgain)
{
    env.geometry = kTinyPrinter;
    const ScopedThreadCount threads(3);
    const auto slicedJob = [] {
        auto slicer = sliceSolid(smallTetrahedron());
        addSupport(*slicer, {{0, 88, 0}, {6, 94, 10}}, {{2, 90, 9}, {4, 92, 12}});
        auto layers = std::make_unique<LayerSet>();
        EXPECT_EQ(layers->create(std::move(slicer)), kOk);
        return layers;
    };
    MemoryArchive clean;
    {
        const auto layers = slicedJob();
        ASSERT_EQ(layers->kompress({}), kOk);
        ASSERT_EQ(layers->save(clean), kOk);
    }

    int failures = 0;
    forEachFault(
        [&] {
            const auto layers = slicedJob();
            const Status first = run([&] { return layers->kompress({}); });
            if (first == kOk)
                return;
            ASSERT_EQ(first, kOutOfMemory) << "with allocation " << allowed() << " failing";
            ++failures;
            MemoryArchive archive;
            ASSERT_EQ(layers->kompress({}), kOk) << "after allocation " << allowed() << " failed";
            ASSERT_EQ(layers->save(archive), kOk);
            EXPECT_EQ(archive.digest(), clean.digest()) << "after allocation " << allowed() << " failed";
        },
        sizeof(void*) == 8 ? Faults::Every : Faults::Sampled);
    EXPECT_GT(failures, 5);
}

void appendChunk(std::string& png, const char (&type)[5], const std::string& data)
{
    const auto bigEndian = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(char(value >> shift));
    };
    bigEndian(std::uint32_t(data.size()));
    const std::string typed = type + data;
    png += typed;
    bigEndian(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// The header of a PNG of the largest size, in colour: a few bytes that would cost a gigabyte if believed.
std::string largeColourPng()
{
    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", std::string("\0\0\x7f\xff\0\0\x7f\xff\x08\x02\0\0\0", 13));
    appendChunk(png, "IDAT", std::string("\x78\x9c\x03\0\0\0\0\x01", 8));
    appendChunk(png, "IEND", "");
    return png;
}

TEST_F(AllocationFaults, APngOfAnotherKindIsRefusedBeforeItsPixelsAreAllocated)
{
    allowNone();
    MemoryStream stream(largeColourPng());
    Image8 image;
    EXPECT_EQ(run([&] { return loadGrayscale(image, stream); }), kInvalidArg);
}

using DropFaults = CoreTest;

// Dropping is a method of the model that must answer, with a line of its own, when it has no room to work in.
TEST_F(DropFaults, NoRoomForThePlacedPointsIsToldAndLeavesTheModelWhereItWas)
{
    const auto mesh = modelMesh(box({0, 0, 0}, {2, 3, 4}));
    const Matrix start = Matrix::translation({1, 2, 3});
    Matrix transform = start;
    gAllocationsLeft = 0;
    const Status status = dropToBasePlate(*mesh, transform);
    gAllocationsLeft = -1;

    EXPECT_EQ(status, kFail);
    EXPECT_EQ(transform, start);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0].text, std::bad_alloc().what());
    EXPECT_EQ(log.failures(), std::vector<std::string>{"dropToBasePlate"});
}

} // namespace
} // namespace kelvane::test
