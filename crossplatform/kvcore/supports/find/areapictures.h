// Pictures of unsupported areas: the compressed texture that tints the models in the view, and files for debugging.
#pragma once

#include "kvcore/supports/find/unsupportedarea.h"

#include <cstdint>
#include <vector>

namespace kelvane {

struct SupportsSettings;

// A picture in BC4 blocks of 4 x 4 texels, each of which reads as 0 or as 1.
struct BlockTexture {
    // A blank picture; the size is rounded up to whole blocks.
    BlockTexture(std::int32_t minWidth, std::int32_t minHeight);

    void clear();

    // Both require a texel of the picture.
    void set(Int2 texel);
    bool test(Int2 texel) const;

    std::int32_t width, height;
    std::int32_t blocksPerRow;
    std::vector<std::uint64_t> blocks; // row by row
};

// Draws the area at half the resolution of the preview, with the middle of the plate at a quarter of the preview's
// width and height. What falls outside the texture is left out.
void rasterizeAreaToBlocks(const UnsupportedArea& area, const SupportsSettings& settings, BlockTexture& texture);

Status saveBlockTexturePng(const BlockTexture& texture, const Path& path);

// Writes the area's mask into the folder, under a name made of its layer and position.
Status dumpTilePng(const UnsupportedArea& area, const Path& folder);

} // namespace kelvane
