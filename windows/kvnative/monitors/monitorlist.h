// Names the monitors so that a user can tell the printer's projector from the one on the desk.
#pragma once

#include "kvnative/monitors/displays.h"

namespace kelvane::win {

// The device name and the readable name of each monitor in turn. A monitor that the system knows only by a generic name
// has its kind of connection appended. Warns when the desktop does not extend over the monitors.
std::vector<std::wstring> listMonitorNames(const Displays& displays);

} // namespace kelvane::win
