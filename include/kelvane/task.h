// A background operation: slicing, the search for unsupported areas, or building supports.
#pragma once

#include <kelvane/host.h>

namespace kelvane {

// The work runs on a thread of the system's pool, which also makes the calls to the progress callback and the
// completion sink. Releasing a task does not stop it. A task keeps its reference on the sink until it is destroyed.
struct ITask : IUnknown {
    static constexpr GUID iid = {0x614A172E, 0x0174, 0x47EF, {0x94, 0x40, 0x2B, 0xC5, 0xD4, 0x46, 0x43, 0x9B}};

    // Asks the work to stop and returns at once, from any thread. A task that does stop completes with kCancelled.
    virtual HRESULT KELVANE_CALL Cancel() = 0;
};

} // namespace kelvane
