// The small values that go with a model.
#pragma once

#include <cstdint>

namespace kelvane {

// The unit that an STL file's header names. The engine reports it and converts nothing.
enum class LengthUnit : std::uint8_t { Unknown = 0, Millimetres = 1, Inches = 4 };

enum class DisplayState : std::uint32_t { Normal = 0, Hovered = 1, Selected = 2 };

// A bit of the options of iKx3DApp::loadModel.
inline constexpr std::uint8_t kLoadWithoutRepair = 1;

} // namespace kelvane
