// Logs how long its scope took, at the verbose level. The label must outlive the timer; a null one logs nothing.
#pragma once

#include <cstdint>

namespace kelvane {

class ScopedTimer {
public:
    explicit ScopedTimer(const char* label);
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;
    ~ScopedTimer();

private:
    const char* label_;
    std::uint64_t start_;
};

} // namespace kelvane
