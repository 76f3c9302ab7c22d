// How failures travel: as a Status that leaves one log line at every level it crosses, and as an exception only
// where no result can be returned (constructors, allocations, parallel loops).
//
//     KV_CHECK(containers.initSize(bounds, density));  // logs "rasterize1 (slicerimpl.cpp, line 82): ..." and returns
//     return KV_FAIL(kInvalidArg);
#pragma once

#include "kvcore/utils/log.h"

#include <kelvane/status.h>

#include <exception>
#include <string>

namespace kelvane {

constexpr bool failed(std::int32_t code)
{
    return code < 0;
}

class StatusError : public std::exception {
public:
    explicit StatusError(std::int32_t code) : status_(Status(code)) {}

    Status status() const { return status_; }
    const char* what() const noexcept override { return "An operation of the engine failed"; }

private:
    Status status_;
};

inline void throwIfFailed(std::int32_t code)
{
    if (failed(code))
        throw StatusError(code);
}

// Inside a catch block: a StatusError's code, kOutOfMemory for an allocation that cannot be had, otherwise kFail.
Status currentExceptionStatus() noexcept;

// The system's message for a code, or a line with its digits.
std::string statusText(std::int32_t code);

using StatusDescriber = std::string (*)(std::int32_t code);

// The macros look this name up from where they stand, so the Windows layer can declare its own.
inline constexpr StatusDescriber kStatusDescriber = statusText;

struct FailureSite {
    const char* name;
    const char* file;
    int line;
    StatusDescriber describe;
};

void logFailure(const FailureSite& site, std::int32_t code, LogLevel level = LogLevel::Error) noexcept;

inline Status reportFailure(const FailureSite& site, std::int32_t code) noexcept
{
    logFailure(site, code);
    return Status(code);
}

} // namespace kelvane

#define KV_SITE(name) (::kelvane::FailureSite{name, __FILE__, __LINE__, kStatusDescriber})

// Logs the failure line and yields the code.
#define KV_FAIL_AS(name, code) ::kelvane::reportFailure(KV_SITE(name), code)
#define KV_FAIL(code) KV_FAIL_AS(__func__, code)

// Logs the failure line and returns the code when the expression fails.
#define KV_CHECK_AS(name, ...)                                                                                         \
    do {                                                                                                               \
        if (const std::int32_t kvCode = (__VA_ARGS__); ::kelvane::failed(kvCode)) [[unlikely]]                         \
            return KV_FAIL_AS(name, kvCode);                                                                           \
    } while (false)
#define KV_CHECK(...) KV_CHECK_AS(__func__, __VA_ARGS__)

// Returns a failure without a line of its own.
#define KV_PROPAGATE(...)                                                                                              \
    do {                                                                                                               \
        if (const std::int32_t kvCode = (__VA_ARGS__); ::kelvane::failed(kvCode)) [[unlikely]]                         \
            return ::kelvane::Status(kvCode);                                                                          \
    } while (false)

// Ends the function-try-block of a boundary, where exceptions turn into codes:
//
//     HRESULT CModel::getTransform(float* matrix)
//     try {
//         ...
//     }
//     KV_GUARD
#define KV_GUARD                                                                                                       \
    catch (...)                                                                                                        \
    {                                                                                                                  \
        return KV_FAIL(::kelvane::currentExceptionStatus());                                                           \
    }
