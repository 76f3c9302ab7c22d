// The engine keeps no log of its own: each message is formatted and handed at once, on the calling thread, to the
// sink that the host installed. Logging takes no lock, never fails and never throws.
#pragma once

#include <cstdarg>
#include <cstdint>

#ifdef __MINGW32__
#define KV_PRINTF(formatIndex) [[gnu::format(gnu_printf, formatIndex, formatIndex + 1)]]
#else
#define KV_PRINTF(formatIndex) [[gnu::format(printf, formatIndex, formatIndex + 1)]]
#endif

namespace kelvane {

enum class LogLevel : std::uint8_t { Error, Warning, Info, Debug };
enum class LogCategory : std::uint8_t { General = 0, Serial = 2 };

class iLogTarget {
public:
    virtual void log(LogLevel level, LogCategory category, const char* text) = 0;

protected:
    ~iLogTarget() = default;
};

// Null silences the log. Requires that no other thread is inside the engine.
void setLogTarget(iLogTarget* target, LogLevel maxLevel);

// The level of timings and memory reports: Debug, unless developer mode raises it to Info.
void setVerboseLevel(LogLevel level);
LogLevel verboseLevel();

void logMessage(LogLevel level, LogCategory category, const char* format, std::va_list arguments) noexcept;

KV_PRINTF(1) void logError(const char* format, ...) noexcept;
KV_PRINTF(1) void logWarning(const char* format, ...) noexcept;
KV_PRINTF(1) void logInfo(const char* format, ...) noexcept;
KV_PRINTF(2) void logInfoCategory(LogCategory category, const char* format, ...) noexcept;
KV_PRINTF(1) void logVerbose(const char* format, ...) noexcept;
KV_PRINTF(1) void logDebug(const char* format, ...) noexcept;

} // namespace kelvane
