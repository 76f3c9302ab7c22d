/*
 * Answers the clock, message and text calls with their Win32 counterparts. Text goes through the
 * system as UTF-16 and leaves as UTF-8.
 */
#include "kvcore/platform/system.h"

#include <iterator>
#include <windows.h>

namespace kelvane {

std::uint64_t tickCount()
{
    return GetTickCount64();
}

std::uint64_t performanceCounter()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return std::uint64_t(counter.QuadPart);
}

std::uint64_t performanceFrequency()
{
    // Starts at zero so that a failed query reads as 0.
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return std::uint64_t(frequency.QuadPart);
}

std::string systemMessage(std::int32_t code)
{
    wchar_t buffer[2048];
    // No arguments are passed, so placeholders in the message must be left as they are. On failure
    // the length is 0, and the search below then finds nothing.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        DWORD(code), 0, buffer, DWORD(std::size(buffer)), nullptr);

    constexpr std::wstring_view kBlanks = L"\r\n\t ";
    const std::wstring_view message(buffer, length);
    const std::size_t first = message.find_first_not_of(kBlanks);
    if (first == std::wstring_view::npos)
        return {};
    // "Access is denied." followed by a line break has its last non-blank at 16, which gives 17
    // characters.
    return encodeUtf8(message.substr(first, message.find_last_not_of(kBlanks) + 1 - first));
}

std::string encodeUtf8(std::wstring_view text)
{
    const auto convert = [text](char* out, int capacity) {
        return WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out, capacity, nullptr, nullptr);
    };
    // The first call only measures. The length is passed explicitly, so no terminating null is
    // counted or written.
    std::string result(std::size_t(convert(nullptr, 0)), '\0');
    convert(result.data(), int(result.size()));
    return result;
}

void debuggerOutput(const char* text)
{
    OutputDebugStringA(text);
}

} // namespace kelvane
