/*
 * Turns exceptions and status codes into the log line that reports a failure. The macros capture a
 * site and reach logFailure through reportFailure; a guarded boundary first gets its code from
 * currentExceptionStatus. Reporting itself must not throw.
 */
#include "kvcore/utils/failure.h"

#include "kvcore/platform/system.h"
#include "kvcore/utils/text.h"

#include <new>
#include <stdexcept>
#include <string_view>

namespace kelvane {
namespace {

const char* fileName(const char* path)
{
    const std::size_t separator = std::string_view(path).find_last_of("/\\");
    return separator == std::string_view::npos ? path : path + separator + 1;
}

// The failure being reported may well be that memory has run out.
std::string describeIfPossible(StatusDescriber describe, std::int32_t code) noexcept
try {
    return describe(code);
} catch (...) {
    // An empty string needs no allocation, so the line is still logged, only without its
    // description.
    return {};
}

void logAt(LogLevel level, const char* format, ...) noexcept
{
    std::va_list arguments;
    va_start(arguments, format);
    logMessage(level, LogCategory::General, format, arguments);
    va_end(arguments);
}

} // namespace

Status currentExceptionStatus() noexcept
try {
    // Rethrows the exception being handled to sort it by type. Outside a catch block this would
    // end the program.
    throw;
} catch (const StatusError& error) {
    return error.status();
} catch (const std::bad_alloc&) {
    return kOutOfMemory;
} catch (const std::length_error&) {
    // A container asked to grow beyond its maximum size counts as out of memory too.
    return kOutOfMemory;
} catch (...) {
    return kFail;
}

std::string statusText(std::int32_t code)
{
    std::string text = systemMessage(code);
    return text.empty() ? formatString("Unknown status code = 0x%08x (%i)", unsigned(code), code) : text;
}

void logFailure(const FailureSite& site, std::int32_t code, LogLevel level) noexcept
{
    logAt(level, "%s (%s, line %i): 0x%08X %s", site.name, fileName(site.file), site.line, unsigned(code),
          describeIfPossible(site.describe, code).c_str());
}

} // namespace kelvane
