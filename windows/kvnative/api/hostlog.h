// The host's logging sink, which receives the engine's log and also provides its named resources.
#pragma once

#include "kvnative/utils/comptr.h"

#include <kelvane/host.h>

namespace kelvane::win {

// Holds a reference on the sink, which may be null. Requires that no other thread is inside the engine.
void installLoggingSink(iLoggingSink* sink, LogLevel maxLevel);

// Gives E_POINTER while no sink is installed. Failures are left to the caller to log.
HRESULT openHostResource(const char* name, ComPtr<iReadStream>& stream);

} // namespace kelvane::win
