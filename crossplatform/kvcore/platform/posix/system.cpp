#include "kvcore/platform/system.h"

#include <chrono>
#include <filesystem>

namespace kelvane {

using Clock = std::chrono::steady_clock;

std::uint64_t tickCount()
{
    return std::uint64_t(Clock::now().time_since_epoch() / std::chrono::milliseconds(1));
}

std::uint64_t performanceCounter()
{
    return std::uint64_t(Clock::now().time_since_epoch().count());
}

std::uint64_t performanceFrequency()
{
    return Clock::period::den / Clock::period::num;
}

// Result codes mean nothing to this system.
std::string systemMessage(std::int32_t)
{
    return {};
}

std::string encodeUtf8(std::wstring_view text)
{
    return std::filesystem::path(std::u32string(text.begin(), text.end())).string();
}

// Debuggers here have no channel of their own.
void debuggerOutput(const char*) {}

} // namespace kelvane
