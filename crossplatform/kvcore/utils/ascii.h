// Letter case as file formats and system names mean it: a to z only, whatever the locale.
#pragma once

#include <algorithm>
#include <string_view>

namespace kelvane {

template <class Char>
constexpr Char toAsciiUpper(Char c)
{
    return c >= 'a' && c <= 'z' ? Char(c - 'a' + 'A') : c;
}

template <class Char>
constexpr bool equalsIgnoringAsciiCase(std::basic_string_view<Char> a,
                                       std::type_identity_t<std::basic_string_view<Char>> b)
{
    return std::ranges::equal(a, b, {}, toAsciiUpper<Char>, toAsciiUpper<Char>);
}

} // namespace kelvane
