#include "kvnative/monitors/monitorlist.h"
#include "kvnative/utils/automation.h"
#include "support/coretest.h"

#include <oleauto.h>

namespace kelvane::test {
namespace {

using Names = std::vector<std::wstring>;

class Monitors : public CoreTest {
protected:
    // To the right of those before it.
    void plugIn(const wchar_t* description, int technology)
    {
        auto& [paths, modes, topology] = *displays.configuration;
        const LONG left = LONG(modes.size()) * 1920;
        DISPLAYCONFIG_PATH_INFO& path = paths.emplace_back();
        path.sourceInfo.modeInfoIdx = UINT32(modes.size());
        path.targetInfo.outputTechnology = DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY(technology);
        DISPLAYCONFIG_MODE_INFO& mode = modes.emplace_back();
        mode.infoType = DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE;
        mode.sourceMode = {.width = 1920, .height = 1080, .position = {left, 0}};
        displays.monitors.push_back({L"D" + std::to_wstring(modes.size()), description, {left, 0, left + 1920, 1080}});
    }

    win::Displays displays = {.configuration = win::DisplayConfiguration{.topology = DISPLAYCONFIG_TOPOLOGY_EXTEND}};
};

TEST_F(Monitors, OnlyGenericNamesGetTheirConnector)
{
    plugIn(L"Desk 24", 5);
    plugIn(L"GENERIC PNP MONITOR", 5);
    plugIn(L"汎用 PnP モニター", int(0x8000000B));
    plugIn(L"Generic PnP Monitor", -1);
    EXPECT_EQ(listMonitorNames(displays), (Names{L"D1", L"Desk 24", L"D2", L"GENERIC PNP MONITOR, HDMI", L"D3",
                                                 L"汎用 PnP モニター, eDP", L"D4", L"Generic PnP Monitor"}));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Monitors, ClonedDesktopWarnsAndTakesTheLastPathThatHasAMode)
{
    plugIn(L"Generic PnP Monitor", 5);
    displays.configuration->topology = DISPLAYCONFIG_TOPOLOGY_CLONE;
    auto& paths = displays.configuration->paths;
    paths.resize(4);
    paths[1].targetInfo.outputTechnology = DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DVI;
    paths[2].sourceInfo.modeInfoIdx = 1;
    paths[3].sourceInfo.modeInfoIdx = 0xFFFFFFFF;
    EXPECT_EQ(listMonitorNames(displays).at(1), L"Generic PnP Monitor, DVI");
    EXPECT_EQ(log.count("Kelvane requires \"Extend\" multi-monitor setting"), 1);

    displays.configuration.reset();
    EXPECT_EQ(listMonitorNames(displays).at(1), L"Generic PnP Monitor");
}

TEST_F(Monitors, NamesReachTheHostAsAnUnlockedArray)
{
    EXPECT_EQ(win::makeStringArray({}), nullptr);
    SAFEARRAY* array = win::makeStringArray(Names{L"D1", L"Desk 24"});
    LONG last = 0;
    BSTR name = nullptr;
    ASSERT_EQ(SafeArrayGetUBound(array, 1, &last), S_OK);
    ASSERT_EQ(SafeArrayGetElement(array, &last, &name), S_OK);
    EXPECT_EQ(last, 1);
    EXPECT_STREQ(name, L"Desk 24");
    SysFreeString(name);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

} // namespace
} // namespace kelvane::test
