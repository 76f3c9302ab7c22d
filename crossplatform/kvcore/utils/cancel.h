// The flag through which the host asks a running task to stop.
#pragma once

#include <atomic>

namespace kelvane {

using CancelFlag = std::atomic<bool>;

} // namespace kelvane
