// Growing and flooding regions of a BitArray2, a whole tile at a time.
#pragma once

#include "kvcore/supports/find/bitarray2.h"

#include <span>
#include <vector>

namespace kelvane {

// A disk of whole pixels around (0, 0). It reaches `radius` sideways and one row less up and down.
class DiskKernel {
public:
    // The radius is rounded up; one that is not positive gives a disk without pixels.
    explicit DiskKernel(float radius);

    std::int32_t radius() const { return std::int32_t(halfWidths_.size()); }

    // Requires a row nearer to the middle than the radius.
    std::int32_t halfWidth(std::int32_t row) const { return halfWidths_[std::abs(row)]; }

private:
    std::vector<std::int32_t> halfWidths_;
};

// The target, which must have the source's size, becomes the source with a disk around each of its pixels.
void dilateByDisk(BitArray2& target, const BitArray2& source, const DiskKernel& kernel);

void clearDisk(BitArray2& raster, Int2 center, const DiskKernel& kernel);

// Sets some pixels of a tile together with their four neighbours.
void orDilatedTile(BitArray2& raster, Int2 tile, TileWord pixels);

struct TilePixels {
    Int2 tile;
    TileWord pixels;
};

// Takes 4-connected regions out of a raster. It keeps its memory from one region to the next.
class RegionFill {
public:
    // Clears the regions that hold any of the seed's pixels, and returns what was cleared: valid until the next call,
    // and with a tile possibly listed several times.
    std::span<const TilePixels> fillFrom(BitArray2& raster, TilePixels seed);

private:
    std::vector<TilePixels> pending_;
    std::vector<TilePixels> taken_;
};

} // namespace kelvane
