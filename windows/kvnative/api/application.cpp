/*
 * Holds the process's one application and switches the engine's environment together with it.
 */
#include "kvnative/api/kx3dapp.h"
#include "kvnative/utils/immortal.h"

namespace kelvane::win {
namespace {

constinit Immortal<ComPtr<Kx3DApp>> gApplication;

} // namespace

Kx3DApp* application()
{
    return gApplication.value.get();
}

void publishApplication(ComPtr<Kx3DApp> app)
{
    // Must come before the move, which empties app. It also turns the engine away from the old
    // environment before the assignment releases the application that owns it.
    publishEnvironment(app ? &app->environment() : nullptr);
    gApplication.value = std::move(app);
}

} // namespace kelvane::win
