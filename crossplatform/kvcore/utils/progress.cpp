/*
 * Forwards progress to the callback at most once per interval, counted from before the callback
 * runs.
 */
#include "kvcore/utils/progress.h"

#include "kvcore/platform/system.h"

namespace kelvane {

void ProgressReporter::report(double fraction)
{
    if (!callback_)
        return;
    if (const std::uint64_t now = tickCount(); now >= nextTick_) {
        callback_(fraction);
        nextTick_ = now + kIntervalMs;
    }
}

} // namespace kelvane
