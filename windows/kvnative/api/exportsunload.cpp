// What happens when the host unloads the library. The log falls silent; the engine's ordinary statics (caches, locks,
// the Direct3D device) are destroyed, newest first; then the host gets its sink back; last goes the application.

#include "kvnative/api/hostlog.h"
#include "kvnative/api/kx3dapp.h"

namespace kelvane::win {
namespace {

struct FinalTeardown {
    // When the whole process ends instead, the host's objects may be gone already and must not be called.
    bool processLivesOn = false;

    ~FinalTeardown()
    {
        if (!processLivesOn)
            return;
        installLoggingSink(nullptr, LogLevel::Error);
        publishApplication(nullptr);
    }
};

// Constructed before every other static, and so destroyed after them.
[[gnu::init_priority(101)]] FinalTeardown gFinalTeardown;

} // namespace

// The runtime calls this before it destroys any static.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void* processIsEnding)
{
    if (reason == DLL_PROCESS_DETACH) {
        setLogTarget(nullptr, LogLevel::Error);
        gFinalTeardown.processLivesOn = !processIsEnding;
    }
    return TRUE;
}

} // namespace kelvane::win
