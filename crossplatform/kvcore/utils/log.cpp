/*
 * Formats printf-style messages and passes them to the installed target. The public functions only
 * collect their arguments and choose a level and category, while logMessage filters, formats and
 * delivers. The target and levels are plain globals shared by all threads.
 */
#include "kvcore/utils/log.h"

#include <cstdio>
#include <memory>
#include <new>

namespace kelvane {
namespace {

iLogTarget* gTarget = nullptr;
LogLevel gMaxLevel = LogLevel::Warning;
LogLevel gVerboseLevel = LogLevel::Debug;

} // namespace

void setLogTarget(iLogTarget* target, LogLevel maxLevel)
{
    gTarget = target;
    gMaxLevel = maxLevel;
}

void setVerboseLevel(LogLevel level)
{
    gVerboseLevel = level;
}

LogLevel verboseLevel()
{
    return gVerboseLevel;
}

void logMessage(LogLevel level, LogCategory category, const char* format, std::va_list arguments) noexcept
{
    // Levels rise with detail: at the default limit of Warning (1), an Info message (2) is dropped
    // before any formatting.
    if (level > gMaxLevel || !gTarget)
        return;

    std::va_list again;
    // The first vsnprintf uses up `arguments`, so a second pass needs a copy made beforehand.
    va_copy(again, arguments);
    char shortText[1024];
    const int length = std::vsnprintf(shortText, sizeof shortText, format, arguments);

    // A long message moves to the heap; when even that is exhausted, its beginning is better than nothing.
    std::unique_ptr<char[]> longText;
    // The length leaves out the terminating zero: 1023 characters still fit the buffer, 1024 do
    // not.
    if (length >= int(sizeof shortText))
        longText.reset(new (std::nothrow) char[std::size_t(length) + 1]);
    if (longText)
        std::vsnprintf(longText.get(), std::size_t(length) + 1, format, again);
    va_end(again);

    // A negative length means that formatting failed, and the bare format string is sent instead.
    // The text lives only until this function returns, so a target that keeps it must copy it.
    gTarget->log(level, category, length < 0 ? format : longText ? longText.get() : shortText);
}

// Variable arguments can only be picked up in the function that receives them.
#define KV_FORWARD_ARGUMENTS(level, category)                                                                          \
    std::va_list arguments;                                                                                            \
    va_start(arguments, format);                                                                                       \
    logMessage(level, category, format, arguments);                                                                    \
    va_end(arguments)

void logError(const char* format, ...) noexcept
{
    KV_FORWARD_ARGUMENTS(LogLevel::Error, LogCategory::General);
}

void logWarning(const char* format, ...) noexcept
{
    KV_FORWARD_ARGUMENTS(LogLevel::Warning, LogCategory::General);
}

void logInfo(const char* format, ...) noexcept
{
    KV_FORWARD_ARGUMENTS(LogLevel::Info, LogCategory::General);
}

void logInfoCategory(LogCategory category, const char* format, ...) noexcept
{
    KV_FORWARD_ARGUMENTS(LogLevel::Info, category);
}

void logVerbose(const char* format, ...) noexcept
{
    // The level is read at each call, so setVerboseLevel takes effect with the next message.
    KV_FORWARD_ARGUMENTS(gVerboseLevel, LogCategory::General);
}

void logDebug(const char* format, ...) noexcept
{
    KV_FORWARD_ARGUMENTS(LogLevel::Debug, LogCategory::General);
}

} // namespace kelvane
