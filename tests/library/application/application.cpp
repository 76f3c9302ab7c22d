/*
 * Calls the library as a host does, with good and bad input, and judges it by the HRESULT, the
 * host's log and the references held on the log sink. A loaded library gives out one application,
 * so the order of calls within a creation test matters: after a success, further attempts return
 * E_FAIL. The other fixture's tests work on the `app` that it provides.
 */
#include "support/windows/cpuoverride.h"
#include "support/windows/library.h"

#include <objbase.h>

namespace kelvane::test {
namespace {

using Creation = LibraryTest;
using Application = ApplicationTest;

constexpr std::int32_t kFullHd[] = {1920, 1080};

TEST_F(Creation, SucceedsOnceHoweverOftenItFailedBefore)
{
    EXPECT_EQ(createApplication("<viewConfig>"), kMalformedXml);
    EXPECT_TRUE(log.hasFailure("Create") && log.hasFailure("createApplication"));
    EXPECT_EQ(createApplication("<config><viewConfig/></config>"), kNoViewConfig);
    EXPECT_TRUE(log.contains("There's no <config> root element in the XML."));
    EXPECT_EQ(createApplication(kViewConfig, {1279, 720}), E_INVALIDARG);
    // The stream fails at its first call, then at its second. Either must come back as
    // kStreamFailure without using up the one creation.
    for (const int call : {0, 1}) {
        HostReadStream stream(kViewConfig);
        stream.memory.failingCall = call;
        EXPECT_EQ(dll.createApplication(&stream, kFullHd, FALSE, app.put()), kStreamFailure);
    }

    ASSERT_EQ(createApplication(kViewConfig, {2560, 1080}, true), S_OK);
    EXPECT_TRUE(log.contains("Created native application (developer mode)"));
    PrinterGeometry geometry = {0, 0, 0};
    ASSERT_EQ(app->getPrinterGeometry(&geometry), S_OK);
    EXPECT_EQ(std::tuple(geometry.buildSizeZ, geometry.projectorWidth, geometry.previewHeight),
              std::tuple(80.0, 2560, 812));

    app.reset();
    // Releasing the application doesn't allow another. The log is emptied first, so that the check
    // below covers this refusal alone, which must leave no line.
    log.clear();
    EXPECT_EQ(createApplication(), E_FAIL);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Creation, NullOutStillPublishesTheApplication)
{
    HostReadStream stream(kViewConfig);
    EXPECT_EQ(dll.createApplication(nullptr, kFullHd, FALSE, app.put()), E_POINTER);
    EXPECT_EQ(dll.createApplication(&stream, nullptr, FALSE, app.put()), E_POINTER);
    EXPECT_FALSE(log.contains("Created"));
    // Unlike the two refusals above, this one still uses up the creation: the caller gets
    // E_POINTER, yet the next attempt fails as it does after a success.
    EXPECT_EQ(dll.createApplication(&stream, kFullHd, FALSE, nullptr), E_POINTER);
    EXPECT_EQ(createApplication(), E_FAIL);
}

TEST_F(Creation, LoggerFiltersByLevelAndHoldsOneSink)
{
    HostLog other;
    dll.initLogger(&other, 0);
    // Handing over the same sink twice must leave one reference on it, and none on the fixture's
    // log that it replaced.
    dll.initLogger(&other, 1);
    EXPECT_EQ(std::pair(log.references(), other.references()), std::pair(0, 1));

    const char* warns = "<viewConfig><colorScheme><coordinateGrid><texture size='3' major='1'/></coordinateGrid>"
                        "</colorScheme></viewConfig>";
    EXPECT_EQ(createApplication(warns), S_OK);
    // With no sink set, the failing call below must add nothing to `other`, whose single line
    // stays the warning from creation.
    dll.initLogger(nullptr, 3);
    EXPECT_EQ(app->getPrinterGeometry(nullptr), E_POINTER);
    ASSERT_EQ(other.lines().size(), 1u);
    EXPECT_EQ(other.lines()[0].level, LogLevel::Warning);
}

TEST(CpuOverride, ReplacesDetectionOnlyAsADword)
{
    const auto cpuLineWith = [](DWORD type, DWORD bits) {
        // Declared before the host, so that the setting is in place at creation and outlives the
        // host.
        const ScopedCpuOverride setting(bits, type);
        Host host;
        EXPECT_EQ(host.createApplication(), S_OK);
        EXPECT_EQ(host.log.contains("CPU feature detection overridden"), type == REG_DWORD);
        return host.log.lines().back().text;
    };
    EXPECT_TRUE(cpuLineWith(REG_DWORD, 0).starts_with("CPU: SSE 2; "));
    // 0xC sets two bits and adds two names to SSE 2, which is listed even for 0. 0x13 sets three
    // bits but adds only SSE 4.1.
    EXPECT_TRUE(cpuLineWith(REG_DWORD, 0xC).starts_with("CPU: XOP, SSSE 3, SSE 2; "));
    EXPECT_TRUE(cpuLineWith(REG_DWORD, 0x13).starts_with("CPU: SSE 4.1, SSE 2; "));
    // A string value is ignored, so the names depend on the machine and only the start of the line
    // can be checked.
    EXPECT_TRUE(cpuLineWith(REG_SZ, '0').starts_with("CPU: "));
}

TEST_F(Application, IsAFreeThreadedComponent)
{
    const std::pair<GUID, HRESULT> cases[] = {
        {iKx3DApp::iid, S_OK}, {IID_IUnknown, S_OK}, {IID_IMarshal, S_OK}, {ISerialPort::iid, E_NOINTERFACE}};
    for (const auto& [iid, expected] : cases) {
        ComPtr<IUnknown> object;
        EXPECT_EQ(app->QueryInterface(iid, object.putVoid()), expected);
        EXPECT_EQ(bool(object), expected == S_OK);
    }
}

TEST_F(Application, ColorsAreUpdatedFromXmlThatParses)
{
    // A color that can't be read is only logged, and the call still succeeds; XML that doesn't
    // parse fails it.
    HostReadStream good("<?xml version='1.0'?><any><heightLabels color='red'/></any>"), bad("<any>");
    EXPECT_EQ(app->updateModelColors(&good), S_OK);
    EXPECT_TRUE(log.contains("Malformed color value: \"red\""));
    EXPECT_EQ(app->updateModelColors(&bad), kMalformedXml);
    EXPECT_TRUE(log.hasFailure("updateModelColors"));
    EXPECT_EQ(app->updateModelColors(nullptr), S_OK);
}

TEST_F(Application, NullPointersAreRefused)
{
    HostReadStream in;
    HostWriteStream out;
    iModel* model = nullptr;
    ISerialPort* port = nullptr;
    std::uint32_t flag = 0;
    const HRESULT results[] = {
        app->loadBaseModel(nullptr),
        app->createRenderView(nullptr, nullptr),
        app->loadModel(nullptr, 0, nullptr, &model),
        app->loadModel(L"a.stl", 0, nullptr, nullptr),
        app->loadRawModel(nullptr, L"a", nullptr, &model),
        app->loadRawModel(&in, nullptr, nullptr, &model),
        app->loadRawModel(&in, L"a", nullptr, nullptr),
        dll.openSerialPort(nullptr, &port),
        dll.openSerialPort(L"COM1", nullptr),
        dll.getMonitorNames(nullptr),
        dll.filterSupportPoints(nullptr, &out, 1, &flag),
        dll.deleteModelsSupportPoints(&in, nullptr, 1, &flag),
        dll.cloneModelsSupportPoints(&in, &out, 1, 2, &flag, nullptr),
    };
    // Taken by reference, so that subtracting the array gives the call's index: call 7 is
    // openSerialPort without a name.
    for (const HRESULT& result : results)
        EXPECT_EQ(result, E_POINTER) << "call " << &result - results;
}

} // namespace
} // namespace kelvane::test
