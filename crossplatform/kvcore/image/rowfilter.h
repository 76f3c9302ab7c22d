// Which of PNG's five row filters libpng would choose for a row of 8-bit grey.
//
// libpng finds out by running all five over every pixel, which takes longer than compressing the result. Layers are
// flat nearly everywhere, so the same answer can be had by looking closely at their edges alone.
#pragma once

#include <cstdint>
#include <span>

namespace kelvane {

// In the order, and with the values, of the PNG format.
enum class RowFilter { None, Sub, Up, Average, Paeth };

// The first of the filters whose output, taken as signed bytes, has the least sum of magnitudes.
RowFilter chooseRowFilter(std::span<const std::uint8_t> row, const std::uint8_t* rowAbove);

} // namespace kelvane
