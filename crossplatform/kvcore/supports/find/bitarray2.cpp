/*
 * Sizes the tile raster, changes runs of pixels a whole tile row at a time, and converts the
 * raster to an 8-bit image for debugging. Until it is sized it has no tiles, and spans are
 * ignored.
 */
#include "kvcore/supports/find/bitarray2.h"

#include "kvcore/image/pngcodec.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/numeric.h"

#include <algorithm>

namespace kelvane {

void BitArray2::init(std::int32_t width, std::int32_t height)
{
    // The number of tiles in a row is kept even: 17 pixels take 4 tiles, not 3.
    const std::int32_t tilesX = 2 * ceilDiv(width, 2 * kTileSize), tilesY = ceilDiv(height, kTileSize);
    const std::uint64_t count = std::uint64_t(tilesX) * std::uint64_t(tilesY);
    if (count > words_.max_size())
        throw std::bad_alloc();

    words_.assign(std::size_t(count), 0);
    tilesX_ = tilesX;
    tilesY_ = tilesY;
}

void BitArray2::clear()
{
    std::ranges::fill(words_, 0);
}

template <class Change>
void BitArray2::changeSpan(std::int32_t x0, std::int32_t x1, std::int32_t y, Change change)
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width() - 1);
    if (x0 > x1 || y < 0 || y >= height())
        return;

    TileWord* const tiles = &word({0, y / kTileSize});
    const int shift = y % kTileSize * kTileSize;
    const std::int32_t last = x1 / kTileSize;
    // Masks the columns left of x0 in the first tile only. For x0 = 5 and x1 = 18 the three tiles
    // get 0xE0, 0xFF and 0x07.
    TileWord columns = (0xFF << x0 % kTileSize) & 0xFF;
    for (std::int32_t tile = x0 / kTileSize; tile < last; ++tile, columns = 0xFF)
        change(tiles[tile], columns << shift);
    // When both ends share a tile the loop never runs, and both masks meet here: 2 to 4 gives 0xFC
    // & 0x1F = 0x1C.
    change(tiles[last], (columns & 0xFF >> (7 - x1 % kTileSize)) << shift);
}

void BitArray2::setSpan(std::int32_t x0, std::int32_t x1, std::int32_t y)
{
    changeSpan(x0, x1, y, [](TileWord& word, TileWord pixels) { word |= pixels; });
}

void BitArray2::clearSpan(std::int32_t x0, std::int32_t x1, std::int32_t y)
{
    changeSpan(x0, x1, y, [](TileWord& word, TileWord pixels) { word &= ~pixels; });
}

Status dbgConvertTo8(const BitArray2& raster, Image8& image)
{
    KV_CHECK(image.create({raster.width(), raster.height()}));
    raster.forEachPixel([&](Int2 pixel) { image.row(pixel.y)[pixel.x] = 255; });
    return kOk;
}

Status dbgSaveToFile(const BitArray2& raster, const Path& path)
{
    Image8 image;
    KV_CHECK(dbgConvertTo8(raster, image));
    KV_CHECK(writeGrayscale(path, image));
    return kOk;
}

} // namespace kelvane
