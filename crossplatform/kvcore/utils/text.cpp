/*
 * Builds log text by appending to a string. The printf-style functions all end in vformatTo, which
 * measures first and then prints in place, and the float and vector formatters build on them.
 */
#include "kvcore/utils/text.h"

#include "kvcore/platform/system.h"

#include <cstdio>

namespace kelvane {

void vformatTo(std::string& text, const char* format, std::va_list arguments)
{
    // Measuring uses up a va_list, so it gets a copy and the original is left for the printing
    // pass.
    std::va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    if (length <= 0)
        return;

    const std::size_t start = text.size();
    text.resize(start + std::size_t(length));
    // The terminating zero lands on the string's own terminator, just past its last character.
    std::vsnprintf(text.data() + start, std::size_t(length) + 1, format, arguments);
}

void formatTo(std::string& text, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    vformatTo(text, format, arguments);
    va_end(arguments);
}

std::string formatString(const char* format, ...)
{
    std::string text;
    std::va_list arguments;
    va_start(arguments, format);
    vformatTo(text, format, arguments);
    va_end(arguments);
    return text;
}

void formatFloat(std::string& text, float value)
{
    const std::size_t start = text.size();
    formatTo(text, "%.7g", double(value));
    // Searches only the new text: 0.5 becomes 0.5f, while 2 prints without a point and gets no
    // suffix.
    if (text.find('.', start) != std::string::npos)
        text += 'f';
}

void formatVec3(std::string& text, Float3 value)
{
    for (int axis = 0; axis < 3; ++axis) {
        text += axis == 0 ? "{ " : ", ";
        formatFloat(text, value[axis]);
    }
    text += " }";
}

void formatVec3d(std::string& text, Double3 value)
{
    formatTo(text, "{ %.16g, %.16g, %.16g }", value.x, value.y, value.z);
}

std::string toUtf8(const wchar_t* text)
{
    constexpr std::size_t kMaxUnits = 2048;
    return text ? encodeUtf8(std::wstring_view(text).substr(0, kMaxUnits)) : std::string();
}

} // namespace kelvane
