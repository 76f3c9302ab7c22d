/*
 * Turns a snapshot of the displays into a flat list of names, two for each monitor. A description
 * that matches a known generic name is made more telling: the monitor's desktop area is looked up
 * among the display paths, and the connector of the matching path is appended, as in "Generic PnP
 * Monitor, HDMI". Without a configuration, a matching path or a named connector, the description
 * stands alone.
 */
#include "kvnative/monitors/monitorlist.h"

#include "kvcore/utils/ascii.h"
#include "kvcore/utils/log.h"

namespace kelvane::win {
namespace {

constexpr std::wstring_view kGenericNames[] = {
    L"Generic PnP Monitor",
    L"Monitor PnP genérico",
    L"Monitor PnP Genérico",
    L"PnP-Monitor (Standard)",
    L"Moniteur Plug-and-Play générique",
    L"Monitor generico Plug and Play",
    L"Obecný monitor PnP",
    L"一般 PnP 監視器",
    L"通用即插即用监视器",
    L"汎用 PnP モニター",
    L"일반 PnP 모니터",
};

// The whole name has to match, so "Generic PnP Monitor 2" is not generic. Case is ignored for
// ASCII letters only; accented letters must be listed exactly as they appear.
bool isGeneric(std::wstring_view name)
{
    return std::ranges::any_of(kGenericNames, [&](auto generic) { return equalsIgnoringAsciiCase(name, generic); });
}

// Null for a technology without a name.
const wchar_t* connectorName(std::uint32_t technology)
{
    // Cleared before the lookup, so an internal panel reported as 0x80000006 and a plain 6 both
    // give "LVDS".
    constexpr std::uint32_t kInternalFlag = 0x80000000;
    switch (technology & ~kInternalFlag) {
    case DISPLAYCONFIG_OUTPUT_TECHNOLOGY_HD15: return L"VGA";
    case DISPLAYCONFIG_OUTPUT_TECHNOLOGY_SVIDEO: return L"S-Video";
    case DISPLAYCONFIG_OUTPUT_TECHNOLOGY_COMPOSITE_VIDEO: return L"composite video";
    case DISPLAYCONFIG_OUTPUT_TECHNOLOGY_COMPONENT_VIDEO: return L"component video";
    case DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DVI: return L"DVI";
    case DISPLAYCONFIG_OUTPUT_TECHNOLOGY_HDMI: return L"HDMI";
    case DISPLAYCONFIG_OUTPUT_TECHNOLOGY_LVDS: return L"LVDS";
    case DISPLAYCONFIG_OUTPUT_TECHNOLOGY_SDI: return L"SDI";
    case DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL: return L"DisplayPort";
    case DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EMBEDDED: return L"eDP";
    case DISPLAYCONFIG_OUTPUT_TECHNOLOGY_MIRACAST: return L"network";
    default: return nullptr;
    }
}

// A path need not have a source mode.
bool showsArea(const DisplayConfiguration& configuration, const DISPLAYCONFIG_PATH_INFO& path, const RECT& area)
{
    // A path without a source mode carries the index 0xFFFFFFFF, which the bounds test rejects.
    // The type has to be checked before sourceMode is read, because it shares a union with other
    // kinds of mode.
    const UINT32 index = path.sourceInfo.modeInfoIdx;
    if (index >= configuration.modes.size() ||
        configuration.modes[index].infoType != DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE)
        return false;
    const DISPLAYCONFIG_SOURCE_MODE& mode = configuration.modes[index].sourceMode;
    // RECT's right and bottom are exclusive: an area from left 1920 to right 3840 matches a mode
    // at x = 1920 with width 1920.
    return mode.position.x == area.left && mode.position.y == area.top &&
           mode.width == UINT32(area.right - area.left) && mode.height == UINT32(area.bottom - area.top);
}

// Of several paths that show the same area, the last counts.
const wchar_t* connectorShowing(const DisplayConfiguration& configuration, const RECT& area)
{
    // Cloned monitors share one source area, so more than one path can match.
    const wchar_t* connector = nullptr;
    for (const DISPLAYCONFIG_PATH_INFO& path : configuration.paths)
        if (showsArea(configuration, path, area))
            connector = connectorName(path.targetInfo.outputTechnology);
    return connector;
}

std::wstring readableName(const Monitor& monitor, const std::optional<DisplayConfiguration>& configuration)
{
    if (configuration && isGeneric(monitor.description))
        if (const wchar_t* connector = connectorShowing(*configuration, monitor.area))
            return monitor.description + L", " + connector;
    return monitor.description;
}

} // namespace

std::vector<std::wstring> listMonitorNames(const Displays& displays)
{
    // Only a warning: the names are returned all the same. Without a configuration the topology is
    // unknown and nothing is logged.
    if (displays.configuration && displays.configuration->topology != DISPLAYCONFIG_TOPOLOGY_EXTEND)
        logWarning("Kelvane requires \"Extend\" multi-monitor setting");

    std::vector<std::wstring> names;
    for (const Monitor& monitor : displays.monitors) {
        // The order is fixed: monitor i has its device name at 2i and its readable name at 2i + 1.
        names.push_back(monitor.deviceName);
        names.push_back(readableName(monitor, displays.configuration));
    }
    return names;
}

} // namespace kelvane::win
