// How long stages tell the host how far they are. The reports of one operation come from one thread at a time.
#pragma once

#include <kelvane/records/progress.h>

#include <cstdint>

namespace kelvane {

// One for a whole operation. It lets the first report through, and then one every interval.
class ProgressReporter {
public:
    static constexpr std::uint64_t kIntervalMs = 40;

    explicit ProgressReporter(ProgressCallback callback) : callback_(callback) {}

    void report(double fraction);

private:
    ProgressCallback callback_;
    std::uint64_t nextTick_ = 0;
};

// The share of an operation that one stage fills. Passed by value; the default one reports to nobody.
struct ProgressRange {
    ProgressReporter* reporter = nullptr;
    double start = 0.0;
    double span = 1.0;

    // The range for a sub-stage that takes this stage from one fraction of its work to another.
    constexpr ProgressRange between(double from, double to) const
    {
        return {reporter, start + from * span, (to - from) * span};
    }
};

inline void reportProgress(const ProgressRange& range, double fraction)
{
    if (range.reporter)
        range.reporter->report(fraction * range.span + range.start);
}

} // namespace kelvane
