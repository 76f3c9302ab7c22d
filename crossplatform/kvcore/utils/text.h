// Text for log lines. These follow the C runtime's locale: files that others read are written with std::to_chars.
#pragma once

#include "kvcore/utils/log.h"
#include "kvcore/utils/vector.h"

#include <string>
#include <string_view>

namespace kelvane {

KV_PRINTF(1) std::string formatString(const char* format, ...);

// These append to `text`.
KV_PRINTF(2) void formatTo(std::string& text, const char* format, ...);
void vformatTo(std::string& text, const char* format, std::va_list arguments);
void formatFloat(std::string& text, float value);
void formatVec3(std::string& text, Float3 value);
void formatVec3d(std::string& text, Double3 value);

// Converts at most the first 2,048 units; null gives an empty text.
std::string toUtf8(const wchar_t* text);

} // namespace kelvane
