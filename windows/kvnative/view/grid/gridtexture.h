// One 5 mm tile of the grid with its mip chain, written straight into BC4 blocks. Every level gets lines of its own,
// one texel wide, so that they do not fade away as averaged ones would.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvane::win {

inline constexpr int kGridBlockSide = 4; // in texels

struct GridTextureLevel {
    int side = 0;                      // in texels
    std::vector<std::uint64_t> blocks; // row by row
};

// The levels from `size`, a power of two, down to one block. Requires minor <= major.
std::vector<GridTextureLevel> buildGridTexture(int size, std::uint8_t major, std::uint8_t minor);

} // namespace kelvane::win
