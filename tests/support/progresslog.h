// Records what a progress callback receives. The callback is a plain function, so one log exists at a time.
#pragma once

#include <kelvane/records/progress.h>

#include <vector>

namespace kelvane::test {

struct ProgressLog {
    ProgressLog() { fractions.clear(); }

    static void KELVANE_CALL callback(double fraction) { fractions.push_back(fraction); }

    // Read it once the operation has ended.
    static inline std::vector<double> fractions;
};

} // namespace kelvane::test
