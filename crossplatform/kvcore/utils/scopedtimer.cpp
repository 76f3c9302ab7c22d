/*
 * Takes a counter value at construction and logs the difference in milliseconds at destruction.
 */
#include "kvcore/utils/scopedtimer.h"

#include "kvcore/platform/system.h"
#include "kvcore/utils/log.h"

namespace kelvane {
namespace {

std::uint64_t usableFrequency()
{
    if (const std::uint64_t frequency = performanceFrequency())
        return frequency;
    logError("QueryPerformanceFrequency failed, all the performance counters will display trash");
    return 10'000'000;
}

} // namespace

ScopedTimer::ScopedTimer(const char* label) : label_(label), start_(performanceCounter()) {}

ScopedTimer::~ScopedTimer()
{
    if (!label_)
        return;
    const std::uint64_t elapsed = performanceCounter() - start_;
    // Asked for once, by the first labelled timer to end. At 10,000,000 ticks a second, 25,000
    // elapsed ticks log as 2.500 ms.
    static const std::uint64_t frequency = usableFrequency();
    logVerbose("%s completed in %.03f ms", label_, double(elapsed) / double(frequency) * 1000);
}

} // namespace kelvane
