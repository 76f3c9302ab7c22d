// One layer of the voxel volume seen from above, a bit for each pixel. A tile of 8 x 8 pixels is one word, laid out
// like a layer of a voxel block, so that whole tiles are tested, combined and shifted at once.
#pragma once

#include "kvcore/platform/filestreams.h"
#include "kvcore/utils/vector.h"

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvane {

class Image8;

// Bit y * 8 + x is pixel (x, y); row 0 is the upper one.
using TileWord = std::uint64_t;

inline constexpr std::int32_t kTileSize = 8;

constexpr TileWord bitOfPixel(Int2 pixel)
{
    return TileWord(1) << ((pixel.y & 7) * kTileSize + (pixel.x & 7));
}

// Calls visit(pixel) for every set pixel of a tile, row by row.
template <class Visitor>
void forEachPixel(Int2 tile, TileWord word, Visitor&& visit)
{
    for (; word != 0; word &= word - 1) {
        const int bit = std::countr_zero(word);
        visit(tile * kTileSize + Int2{bit % kTileSize, bit / kTileSize});
    }
}

class BitArray2 {
public:
    // Sizes and clears the raster; the width is rounded up to 16 pixels and the height to 8.
    void init(std::int32_t width, std::int32_t height);
    void clear();

    std::int32_t tilesX() const { return tilesX_; }
    std::int32_t tilesY() const { return tilesY_; }
    std::int32_t width() const { return tilesX_ * kTileSize; }
    std::int32_t height() const { return tilesY_ * kTileSize; }

    // Row by row.
    std::span<TileWord> words() { return words_; }
    std::span<const TileWord> words() const { return words_; }

    bool hasTile(Int2 tile) const { return tile.x >= 0 && tile.y >= 0 && tile.x < tilesX_ && tile.y < tilesY_; }
    TileWord& word(Int2 tile) { return words_[indexOf(tile)]; }
    TileWord word(Int2 tile) const { return words_[indexOf(tile)]; }

    // Both require a pixel of the raster.
    bool test(Int2 pixel) const { return (word(pixel / kTileSize) & bitOfPixel(pixel)) != 0; }
    void set(Int2 pixel) { word(pixel / kTileSize) |= bitOfPixel(pixel); }

    // Pixels x0 to x1 of row y, both included; what lies outside the raster is ignored.
    void setSpan(std::int32_t x0, std::int32_t x1, std::int32_t y);
    void clearSpan(std::int32_t x0, std::int32_t x1, std::int32_t y);

    // Calls visit(tile, word) for every tile with a set pixel, row by row. The visitor may change the raster.
    template <class Visitor>
    void forEachTile(Visitor&& visit) const
    {
        const TileWord* word = words_.data();
        const Int2 size{tilesX_, tilesY_};
        for (std::int32_t y = 0; y < size.y; ++y) {
            for (std::int32_t x = 0; x < size.x; ++x, ++word) {
                if (*word != 0)
                    visit(Int2{x, y}, *word);
            }
        }
    }

    template <class Visitor>
    void forEachPixel(Visitor&& visit) const
    {
        forEachTile([&](Int2 tile, TileWord word) { kelvane::forEachPixel(tile, word, visit); });
    }

    friend bool operator==(const BitArray2&, const BitArray2&) = default;

private:
    std::size_t indexOf(Int2 tile) const { return std::size_t(tile.y) * tilesX_ + tile.x; }

    template <class Change>
    void changeSpan(std::int32_t x0, std::int32_t x1, std::int32_t y, Change change);

    std::int32_t tilesX_ = 0, tilesY_ = 0;
    std::vector<TileWord> words_;
};

// Set pixels become 255, the others 0.
Status dbgConvertTo8(const BitArray2& raster, Image8& image);
Status dbgSaveToFile(const BitArray2& raster, const Path& path);

} // namespace kelvane
