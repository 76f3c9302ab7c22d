// The OLE Automation values in which text goes to the host, who frees them. Both throw when memory runs out.
#pragma once

#include <oaidl.h>
#include <span>
#include <string>
#include <string_view>

namespace kelvane::win {

[[nodiscard]] BSTR makeBstr(std::wstring_view text);

// An array of BSTR with lower bound 0; null in place of an empty one.
[[nodiscard]] SAFEARRAY* makeStringArray(std::span<const std::wstring> texts);

} // namespace kelvane::win
