/*
 * Draws unsupported areas straight into compressed blocks by switching single index bits, with no
 * encoding pass, and writes textures and masks out as pictures. Drawing adds to what the texture
 * already holds, so several areas can share one until it is cleared.
 */
#include "kvcore/supports/find/areapictures.h"

#include "kvcore/config/environment.h"
#include "kvcore/supports/settings.h"
#include "kvcore/utils/numeric.h"

#include <cstdio>

namespace kelvane {
namespace {

constexpr std::int32_t kBlockSide = 4;

// The reference values 0 and 255, and after them a 3-bit index for each texel that picks the first.
constexpr std::uint64_t kBlankBlock = 0xFF00;

std::uint64_t indexBitOf(Int2 texel)
{
    // Only the lowest of the three index bits is used, which picks 0 or 255. Texel (5, 2) is
    // number 2 * 4 + 1 = 9 of its block, so its bit is 16 + 27 = 43.
    return std::uint64_t(1) << (16 + 3 * (texel.y % kBlockSide * kBlockSide + texel.x % kBlockSide));
}

std::size_t blockOf(const BlockTexture& texture, Int2 texel)
{
    return std::size_t(texel.y / kBlockSide) * texture.blocksPerRow + texel.x / kBlockSide;
}

} // namespace

BlockTexture::BlockTexture(std::int32_t minWidth, std::int32_t minHeight)
    : width(alignUp(minWidth, kBlockSide)), height(alignUp(minHeight, kBlockSide)), blocksPerRow(width / kBlockSide),
      blocks(std::size_t(blocksPerRow) * (height / kBlockSide), kBlankBlock)
{
}

void BlockTexture::clear()
{
    // All-zero blocks would lose the reference value 255, and set texels would look blank.
    std::ranges::fill(blocks, kBlankBlock);
}

void BlockTexture::set(Int2 texel)
{
    blocks[blockOf(*this, texel)] |= indexBitOf(texel);
}

bool BlockTexture::test(Int2 texel) const
{
    return (blocks[blockOf(*this, texel)] & indexBitOf(texel)) != 0;
}

void rasterizeAreaToBlocks(const UnsupportedArea& area, const SupportsSettings& settings, BlockTexture& texture)
{
    const PrinterGeometry& printer = environment().geometry;
    const Int2 origin =
        Int2{area.x0, area.y0} - settings.slicerOffset.xy() + Int2{printer.previewWidth, printer.previewHeight} / 2;
    area.mask.forEachPixel([&](Int2 pixel) {
        // Up to four pixels share a texel, and one set pixel is enough to set it.
        const Int2 texel = (origin + pixel) / 2;
        if (texel.x >= 0 && texel.y >= 0 && texel.x < texture.width && texel.y < texture.height)
            texture.set(texel);
    });
}

Status saveBlockTexturePng(const BlockTexture& texture, const Path& path)
{
    // The raster rounds its width up to 16, so a texture 20 texels wide gives a picture of 32.
    BitArray2 raster;
    raster.init(texture.width, texture.height);
    for (std::int32_t y = 0; y < texture.height; ++y) {
        for (std::int32_t x = 0; x < texture.width; ++x) {
            if (texture.test({x, y}))
                raster.set({x, y});
        }
    }
    return dbgSaveToFile(raster, path);
}

Status dumpTilePng(const UnsupportedArea& area, const Path& folder)
{
    char name[64];
    // Layers count from 1 in the name: layer 4 at (16, 8) gives ua-z005-16-8.png.
    std::snprintf(name, sizeof name, "ua-z%03i-%i-%i.png", area.layer + 1, area.x0, area.y0);
    return dbgSaveToFile(area.mask, appendPath(folder, name));
}

} // namespace kelvane
