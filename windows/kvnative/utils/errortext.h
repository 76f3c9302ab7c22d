// The texts of result codes in the Windows layer, where a failure may come from Direct3D.
#pragma once

#include "kvcore/utils/failure.h"

namespace kelvane::win {

// Null for a code that is not Direct3D's or DXGI's.
const char* dxErrorText(std::int32_t code);

// Direct3D's text for a code, else the system's, else a line with its digits.
std::string errorText(std::int32_t code);

// Hides the core's, so that the failure macros use errorText throughout this namespace.
inline constexpr StatusDescriber kStatusDescriber = errorText;

} // namespace kelvane::win
