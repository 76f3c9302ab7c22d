// What the system says about its displays, as plain data.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvane::win {

struct Monitor {
    std::wstring deviceName;
    std::wstring description;
    RECT area; // on the desktop
};

struct DisplayConfiguration {
    std::vector<DISPLAYCONFIG_PATH_INFO> paths;
    std::vector<DISPLAYCONFIG_MODE_INFO> modes;
    DISPLAYCONFIG_TOPOLOGY_ID topology;
};

struct Displays {
    std::vector<Monitor> monitors; // in the system's order, without those that it cannot describe
    std::optional<DisplayConfiguration> configuration;
};

Displays queryDisplays();

} // namespace kelvane::win
