// What most tests of the engine's internals need around them: an application's environment and a log to look into.
#pragma once

#include "kvcore/config/environment.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/log.h"
#include "kvcore/utils/parallel.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::test {

// Does what a boundary of the engine does with an exception.
inline Status guarded(const std::function<Status()>& work)
try {
    return work();
}
KV_GUARD

// Log lines from any thread.
class LogLines {
public:
    struct Line {
        LogLevel level;
        LogCategory category;
        std::string text;
    };

    std::vector<Line> lines() const;
    int count(std::string_view fragment) const;
    bool contains(std::string_view fragment) const { return count(fragment) > 0; }
    // Whether a failure line was logged under this name.
    bool hasFailure(std::string_view name) const;
    // Where each failure line was logged, in order: "name (file)".
    std::vector<std::string> failureSites() const;
    // The names alone.
    std::vector<std::string> failures() const;
    void clear();

protected:
    void add(Line line);

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// Collects every line that the engine logs during its lifetime.
class CapturedLog final : public LogLines, iLogTarget {
public:
    CapturedLog() { setLogTarget(this, LogLevel::Debug); }
    ~CapturedLog() { setLogTarget(nullptr, LogLevel::Warning); }

private:
    void log(LogLevel level, LogCategory category, const char* text) override { add({level, category, text}); }
};

// The default printer, published for its lifetime.
struct ScopedEnvironment : Environment {
    ScopedEnvironment() { publishEnvironment(this); }
    ~ScopedEnvironment() { publishEnvironment(nullptr); }
};

class ScopedThreadCount {
public:
    explicit ScopedThreadCount(int count) { setMaxThreads(count); }
    ~ScopedThreadCount() { setMaxThreads(previous_); }

private:
    int previous_ = maxThreads();
};

class CoreTest : public ::testing::Test {
protected:
    CapturedLog log;
    ScopedEnvironment env;
};

} // namespace kelvane::test
