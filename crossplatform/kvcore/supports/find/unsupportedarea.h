// One 4-connected group of a layer's pixels that the layer below does not hold.
#pragma once

#include "kvcore/supports/find/bitarray2.h"

namespace kelvane {

struct UnsupportedArea {
    // The bounds, on tile boundaries and counted from the origin of the voxel volume; x1 and y1 are exclusive.
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::int32_t layer = 0; // 0 at the plate
    BitArray2 mask;         // its pixel (0, 0) is (x0, y0)

    friend bool operator==(const UnsupportedArea&, const UnsupportedArea&) = default;
};

} // namespace kelvane
