/*
 * Draws one small area in two ways, into the block texture of the preview and into PNG files, and
 * checks which pixels arrive. The files are read back through the PNG reader.
 */
#include "kvcore/image/pngcodec.h"
#include "kvcore/supports/find/areapictures.h"
#include "kvcore/supports/settings.h"
#include "kvcore/utils/failure.h"

#include "pixelsets.h"
#include "support/coretest.h"
#include "support/scratchfolder.h"

namespace kelvane::test {
namespace {

class AreaPictures : public CoreTest {
protected:
    static Image8 load(const Path& path)
    {
        // These checks cannot be ASSERTs, which return without a value.
        CStreamForRead file;
        Image8 image;
        EXPECT_EQ(file.open(path), kOk);
        EXPECT_EQ(loadGrayscale(image, file), kOk);
        return image;
    }

    static PixelSet whitePixelsOf(const Image8& image)
    {
        return pixelsOf(makeRaster(image.size(), [&](Int2 p) { return image.row(p.y)[p.x] == 255; }));
    }

    // Declared before the area, whose mask is made from it.
    const PixelSet pixels{{2, 1}, {3, 1}, {11, 4}, {20, 15}};
    const UnsupportedArea area{40, 16, 64, 32, 6, makeRaster({24, 16}, [&](Int2 p) { return pixels.contains(p); })};
};

TEST_F(AreaPictures, TextureShowsTheAreaAtHalfSizeAndClipsIt)
{
    // The area's corner falls on pixel (-4, 2) of the preview.
    const SupportsSettings settings{.slicerOffset = {960 + 44, 540 + 14, 0}};
    BlockTexture texture(7, 6);
    rasterizeAreaToBlocks(area, settings, texture);

    // Texel (0, 1), which division towards zero gives to pixel -1 as well, and texel (3, 3).
    constexpr std::uint64_t kBlank = 0xFF00;
    // A texel has three bits, row by row from bit 16 of its block: (0, 1) is number 4, at 16 + 12
    // = 28, and (3, 3) is number 15, at 61. Pixel (20, 15) would be texel (8, 8), outside the
    // texture.
    EXPECT_EQ(texture.blocks, (std::vector<std::uint64_t>{kBlank | 1ull << 28 | 1ull << 61, kBlank, kBlank, kBlank}));
}

TEST_F(AreaPictures, DebugFilesHoldThePixels)
{
    const ScratchFolder folder;
    ASSERT_EQ(dumpTilePng(area, folder.path()), kOk);
    // Layer 6 is called 007 in the name, and the mask's 24 columns are widened to 32.
    const Image8 mask = load(appendPath(folder.path(), "ua-z007-40-16.png"));
    EXPECT_EQ(mask.size(), (Int2{32, 16}));
    EXPECT_TRUE(whitePixelsOf(mask) == pixels);

    BlockTexture texture(24, 16);
    for (const Int2 texel : pixels)
        texture.set(texel);
    ASSERT_EQ(saveBlockTexturePng(texture, appendPath(folder.path(), "texture.png")), kOk);
    EXPECT_EQ(load(appendPath(folder.path(), "texture.png")), mask);

    EXPECT_TRUE(failed(dumpTilePng(area, appendPath(folder.path(), "missing"))));
    EXPECT_TRUE(log.hasFailure("dbgSaveToFile"));
}

} // namespace
} // namespace kelvane::test
