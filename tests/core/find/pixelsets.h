// Rasters as plain sets of pixels, for the slow and obvious versions of the algorithms.
#pragma once

#include "kvcore/supports/find/unsupportedarea.h"

#include <cmath>
#include <set>
#include <tuple>

namespace kelvane::test {

// The order in which rasters are searched: tile by tile, and row by row within a tile.
struct TileOrder {
    bool operator()(Int2 a, Int2 b) const
    {
        return std::tuple(a.y >> 3, a.x >> 3, a.y, a.x) < std::tuple(b.y >> 3, b.x >> 3, b.y, b.x);
    }
};

using PixelSet = std::set<Int2, TileOrder>;

inline PixelSet pixelsOf(const BitArray2& raster, Int2 origin = {})
{
    PixelSet pixels;
    for (int y = 0; y < raster.height(); ++y) {
        for (int x = 0; x < raster.width(); ++x) {
            if (raster.test({x, y}))
                pixels.insert(origin + Int2{x, y});
        }
    }
    return pixels;
}

template <class Predicate>
BitArray2 makeRaster(Int2 size, const Predicate& isSet)
{
    BitArray2 raster;
    raster.init(size.x, size.y);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            if (isSet(Int2{x, y}))
                raster.set({x, y});
        }
    }
    return raster;
}

inline bool inDisk(Int2 offset, int radius)
{
    return std::abs(offset.y) < radius &&
           std::abs(offset.x) <= int(std::sqrt(double(radius * radius - offset.y * offset.y)) + 0.5);
}

} // namespace kelvane::test
