// Clocks and texts of the operating system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane {

// Milliseconds since some moment in the past.
std::uint64_t tickCount();

std::uint64_t performanceCounter();
// Counter ticks per second; 0 when the system does not say.
std::uint64_t performanceFrequency();

// The system's message for a result code, trimmed and in UTF-8; empty when it has none.
std::string systemMessage(std::int32_t code);

std::string encodeUtf8(std::wstring_view text);

// Shows the text in an attached debugger.
void debuggerOutput(const char* text);

} // namespace kelvane
