/*
 * Keeps one process-wide pointer to an environment that it does not own; publishing replaces it
 * without a lock, and readers get a reference.
 */
#include "kvcore/config/environment.h"

#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

Environment* gEnvironment = nullptr;

} // namespace

Environment& environment()
{
    if (!gEnvironment)
        throw StatusError(kFail);
    return *gEnvironment;
}

void publishEnvironment(Environment* environment)
{
    gEnvironment = environment;
    setVerboseLevel(environment && environment->developerMode ? LogLevel::Info : LogLevel::Debug);
}

} // namespace kelvane
