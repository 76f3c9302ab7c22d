// Every call that the engine makes of a host stream or archive may fail. Whichever does, the operation gives that
// failure back, holds no reference on the object, and the same operation then succeeds as if nothing had happened.
#include "support/windows/hostarchive.h"
#include "support/windows/viewtest.h"

namespace kelvane::test {
namespace {

// What one run of an operation gave, and how many calls it made of its host object.
struct Attempt {
    HRESULT result;
    int calls;
};

// Fails call 0, 1, 2 ... of the operation's host object in turn, until a run gets through without reaching the failing
// call. Returns the calls of that run.
int failEachCallInTurn(const char* operation, const std::function<Attempt(int failingCall)>& attempt)
{
    for (int call = 0;; ++call) {
        const auto [result, calls] = attempt(call);
        if (calls <= call) {
            EXPECT_EQ(result, S_OK) << operation << " with no call failing";
            return calls;
        }
        EXPECT_EQ(result, kStreamFailure) << operation << " with call " << call << " failing";
        if (result != kStreamFailure)
            return calls;
    }
}

// Feeds the bytes to the operation through a read stream.
Attempt reading(const std::string& bytes, int failingCall, const std::function<HRESULT(iReadStream*)>& operation)
{
    HostReadStream stream(bytes);
    stream.memory.failingCall = failingCall;
    const HRESULT result = operation(&stream);
    return {result, stream.memory.calls};
}

// A write stream for the operation; what it wrote goes to `written`, if given.
Attempt writing(int failingCall, const std::function<HRESULT(iWriteStream*)>& operation, std::string* written = nullptr)
{
    HostWriteStream stream;
    stream.memory.failingCall = failingCall;
    const HRESULT result = operation(&stream);
    if (written)
        *written = stream.memory.bytes;
    return {result, stream.memory.calls};
}

// A thin post that floats above the plate, so that it needs supports.
class StreamFaults : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        model = addModel(box({0, 0, kPlate + 4}, {0.4f, 0.4f, kPlate + 6}));
    }

    // Few layers, so that every call of their archive can fail in turn.
    static SlicingParameters coarse()
    {
        SlicingParameters parameters = defaultSlicingParameters(1);
        parameters.zNumerator = 4;
        return parameters;
    }

    ComPtr<iModel> model;
};

TEST_F(StreamFaults, LoadingModelsAndColours)
{
    std::string raw;
    failEachCallInTurn("saveRaw", [&](int call) {
        return writing(
            call, [&](iWriteStream* stream) { return model->saveRaw(stream, nullptr); }, &raw);
    });
    failEachCallInTurn("loadRawModel", [&](int call) {
        return reading(raw, call, [&](iReadStream* stream) {
            ComPtr<iModel> loaded;
            return app->loadRawModel(stream, L"raw", nullptr, loaded.put());
        });
    });
    const std::string stl = binaryStl(box({0, 0, 0}, {56, 35, 6}));
    failEachCallInTurn("loadBaseModel", [&](int call) {
        return reading(stl, call, [&](iReadStream* stream) { return app->loadBaseModel(stream); });
    });
    const std::string colors = "<colors><model><colors diffuse='1 0 0'/></model></colors>";
    failEachCallInTurn("updateModelColors", [&](int call) {
        return reading(colors, call, [&](iReadStream* stream) { return app->updateModelColors(stream); });
    });
}

// Says that it has filled more than the buffer that it was given.
struct BoastingStream : HostReadStream {
    using HostReadStream::HostReadStream;

    HRESULT KELVANE_CALL Read(void* buffer, std::uint32_t size, std::uint32_t* read) override
    {
        const HRESULT result = HostReadStream::Read(buffer, size, read);
        *read += 4096;
        return result;
    }
};

TEST_F(StreamFaults, AStreamThatClaimsMoreThanItWasAskedForIsRefused)
{
    for (const std::string& stl : {textStl(box({0, 0, 0}, {1, 1, 1})), binaryStl(box({0, 0, 0}, {1, 1, 1}))}) {
        BoastingStream stream(stl);
        EXPECT_EQ(app->loadBaseModel(&stream), kBounds);
        EXPECT_TRUE(log.hasFailure("Read"));
        log.clear();
    }
}

TEST_F(StreamFaults, SupportPointsAndSections)
{
    const ComPtr<iSupportsSet> supports = growSupports();
    ASSERT_TRUE(supports);
    const auto save = [&](iWriteStream* stream) {
        std::uint32_t written = 0;
        return supports->savePoints(stream, kSaveEveryModel, &written);
    };
    std::string points;
    failEachCallInTurn("savePoints", [&](int call) { return writing(call, save, &points); });
    failEachCallInTurn("loadSupportPoints", [&](int call) {
        return reading(points, call,
                       [&](iReadStream* stream) { return view->loadSupportPoints(stream, nullptr, 0, 0); });
    });
    for (const bool writes : {false, true}) {
        failEachCallInTurn(writes ? "cloneModelsSupportPoints writing" : "cloneModelsSupportPoints reading",
                           [&](int call) {
                               HostReadStream in(points);
                               HostWriteStream out;
                               MemoryStream& failing = writes ? out.memory : in.memory;
                               failing.failingCall = call;
                               std::uint32_t written = 0, cloned = 0;
                               const HRESULT result = dll.cloneModelsSupportPoints(&in, &out, 1, 2, &written, &cloned);
                               return Attempt{result, failing.calls};
                           });
    }
    ComPtr<iSupportsSet> reloaded;
    ASSERT_EQ(view->getSupports(reloaded.put()), S_OK);
    std::string again;
    writing(
        -1,
        [&](iWriteStream* stream) {
            std::uint32_t written = 0;
            return reloaded->savePoints(stream, kSaveEveryModel, &written);
        },
        &again);
    EXPECT_EQ(again, points);

    std::string svg;
    failEachCallInTurn("ShowSlice", [&](int call) {
        return writing(
            call, [&](iWriteStream* stream) { return view->ShowSlice(-0.96f, FALSE, stream); }, &svg);
    });
    EXPECT_TRUE(svg.ends_with("</svg>"));
}

TEST_F(StreamFaults, Layers)
{
    const auto [sliced, layers] = slice(coarse());
    ASSERT_EQ(sliced, S_OK);
    ASSERT_EQ(layers->kompress(nullptr), S_OK);

    HostArchive saved;
    const auto save = [&](int call) {
        HostArchive archive;
        archive.memory.failingCall = call;
        const HRESULT result = layers->save(&archive, 1, 2);
        if (result == S_OK)
            saved.memory = archive.memory;
        return Attempt{result, archive.memory.calls};
    };
    EXPECT_GT(failEachCallInTurn("save", save), 2);

    saved.memory.calls = 0;
    const int calls = failEachCallInTurn("loadLayers", [&](int call) {
        saved.memory.failingCall = call;
        saved.memory.calls = 0;
        ComPtr<iLayers> loaded;
        const HRESULT result = view->loadLayers(&saved, loaded.put());
        EXPECT_EQ(bool(loaded), result == S_OK);
        if (loaded) {
            HostArchive copy;
            EXPECT_EQ(loaded->save(&copy, 0, 0), S_OK);
            EXPECT_EQ(copy.memory.digest(), saved.memory.digest());
        }
        return Attempt{result, saved.memory.calls};
    });
    EXPECT_GT(calls, 2);
}

} // namespace
} // namespace kelvane::test
