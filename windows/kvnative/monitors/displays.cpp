/*
 * Takes a snapshot of the desktop's monitors and of the current display configuration.
 * queryDisplays lets the system call monitorEnumProc for each monitor, which gathers results in an
 * Enumeration on the caller's stack. An exception caught in the callback is rethrown once the
 * enumeration has returned. A failed configuration query leaves only that part empty, and the
 * monitors are still returned.
 */
#include "kvnative/monitors/displays.h"

#include "kvcore/utils/firstexception.h"

#include <cstring>
#include <physicalmonitorenumerationapi.h>

namespace kelvane::win {
namespace {

std::optional<DisplayConfiguration> queryConfiguration()
{
    UINT32 pathCount = 0;
    UINT32 modeCount = 0;
    // Both calls must use the same flag for the sizes to fit. QDC_DATABASE_CURRENT is also the one
    // with which QueryDisplayConfig reports a topology.
    if (GetDisplayConfigBufferSizes(QDC_DATABASE_CURRENT, &pathCount, &modeCount) != ERROR_SUCCESS)
        return {};

    DisplayConfiguration configuration{};
    configuration.paths.resize(pathCount);
    configuration.modes.resize(modeCount);
    if (QueryDisplayConfig(QDC_DATABASE_CURRENT, &pathCount, configuration.paths.data(), &modeCount,
                           configuration.modes.data(), &configuration.topology) != ERROR_SUCCESS)
        return {};
    // The sizes were only upper bounds.
    configuration.paths.resize(pathCount);
    configuration.modes.resize(modeCount);
    return configuration;
}

std::optional<std::wstring> getPhysicalMonitorName(HMONITOR handle)
{
    // A count above this is taken for a bad answer and rejected before anything is allocated for
    // it.
    constexpr DWORD kMostPlausible = 99;
    DWORD count = 0;
    if (!GetNumberOfPhysicalMonitorsFromHMONITOR(handle, &count) || count == 0 || count > kMostPlausible)
        return {};
    std::vector<PHYSICAL_MONITOR> physical(count);
    if (!GetPhysicalMonitorsFromHMONITOR(handle, count, physical.data()))
        return {};
    // Copied before the array's handles are destroyed. Only the description may be used
    // afterwards, not the handle in the copy.
    const PHYSICAL_MONITOR first = physical.front();
    DestroyPhysicalMonitors(count, physical.data());

    std::wstring name(PHYSICAL_MONITOR_DESCRIPTION_SIZE, 0);
    std::memcpy(name.data(), first.szPhysicalMonitorDescription, sizeof first.szPhysicalMonitorDescription);
    // Going through c_str() drops the padding zeros. The string's own terminator ends the name
    // even if the description fills its whole array.
    return name.c_str();
}

struct Enumeration {
    std::vector<Monitor> monitors;
    FirstException failure; // no exception may cross the system's frames

    void add(HMONITOR handle)
    {
        MONITORINFOEXW info{};
        // The size tells GetMonitorInfoW that this is the extended structure, the one with room
        // for szDevice.
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(handle, &info))
            return;
        if (const auto description = getPhysicalMonitorName(handle))
            monitors.push_back({info.szDevice, *description, info.rcMonitor});
    }
};

BOOL CALLBACK monitorEnumProc(HMONITOR handle, HDC, RECT*, LPARAM context)
{
    auto& enumeration = *reinterpret_cast<Enumeration*>(context);
    enumeration.failure.guard([&] { enumeration.add(handle); });
    // Goes on to the next monitor even after one has failed.
    return TRUE;
}

} // namespace

Displays queryDisplays()
{
    Enumeration enumeration;
    EnumDisplayMonitors(nullptr, nullptr, monitorEnumProc, reinterpret_cast<LPARAM>(&enumeration));
    enumeration.failure.rethrow();
    return {std::move(enumeration.monitors), queryConfiguration()};
}

} // namespace kelvane::win
