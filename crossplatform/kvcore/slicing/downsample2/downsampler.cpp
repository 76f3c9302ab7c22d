/*
 * Draws one layer of a voxel volume as a grey image, with a kernel chosen by the mode. construct
 * picks the kernel once; getSingleLayer then turns a layer number into a z position and lets the
 * walk over the blocks call a LayerPainter for each full or mixed region. Empty space is left as
 * it is, so drawing relies on an image that starts black.
 */
#include "kvcore/slicing/downsample2/downsampler.h"

#include "kvcore/slicing/downsample2/leafkernels.h"

#include <cstring>

namespace kelvane {
namespace {

// Turns the regions of a walk into pixels.
template <class Kernel>
class LayerPainter {
public:
    LayerPainter(Image8& image, Int2 origin) : pixels_(image.pixels().data()), pitch_(image.width()), origin_(origin) {}

    // A region 64 voxels wide is a whole Block2; any other width is taken as one leaf. At 16
    // voxels per pixel a leaf's side would be 8 / 16 = 0 pixels, so the kernel adds its 64 voxels
    // instead, and four such leaves give 256, capped at 255.
    Status fullBlock(int x, int y, int width, int)
    {
        if (width == Block2::kSize.x)
            fillSquare<Block2>(x, y);
        else if constexpr (kFactor <= Block1::kSize.x)
            fillSquare<Block1>(x, y);
        else
            Kernel::drawLeaf(VoxelMask::all().planes, pixelAt(x, y), pitch_);
        return kOk;
    }

    void mixedBlock1(int x, int y, int z, const Block1& leaf)
    {
        Kernel::drawLeaf(&leaf.planes[Block1::positionOf({x, y, z}).z], pixelAt(x, y), pitch_);
    }

private:
    static constexpr int kFactor = Kernel::kFactors.x;

    std::uint8_t* pixelAt(int x, int y) const
    {
        // The division must come before the multiplication by the pitch. At 16 voxels per pixel
        // and a pitch of 32, the offset (40, 24) is column 2 of row 1, so index 34.
        return pixels_ + (y - origin_.y) / kFactor * pitch_ + (x - origin_.x) / kFactor;
    }

    template <class Block>
    void fillSquare(int x, int y)
    {
        // Overwriting is right because the block covers its pixels whole: at 16 voxels per pixel a
        // Block2 is 4 pixels wide.
        constexpr int kSide = Block::kSize.x / kFactor;
        std::uint8_t* const corner = pixelAt(x, y);
        for (int row = 0; row < kSide; ++row)
            std::memset(corner + row * pitch_, 255, kSide);
    }

    std::uint8_t* const pixels_;
    const std::ptrdiff_t pitch_;
    const Int2 origin_;
};

template <class Kernel>
class KernelDownsampler final : public Downsampler {
public:
    explicit KernelDownsampler(const ContainersSet& volume) : Downsampler(volume, Kernel::kFactors) {}

private:
    Status draw(int z, Image8& image) const override
    {
        return enumBlocksInLayer(z, LayerPainter<Kernel>(image, origin().xy()));
    }
};

template <class Kernel>
Status make(const ContainersSet& volume, std::unique_ptr<Downsampler>& holder)
{
    holder = std::make_unique<KernelDownsampler<Kernel>>(volume);
    return kOk;
}

} // namespace

Status Downsampler::construct(const ContainersSet& volume, DownsampleMode mode, std::unique_ptr<Downsampler>& holder)
{
    if (mode.isVolume()) {
        switch (mode.zFactor()) {
        case 2: return make<DownsamplerVolume<2>>(volume, holder);
        case 4: return make<DownsamplerVolume<4>>(volume, holder);
        case 8: return make<DownsamplerVolume<8>>(volume, holder);
        default: return KV_FAIL(kInvalidArg);
        }
    }
    switch (mode.xyFactor()) {
    case 1: return make<DownsamplerSingleBlock<1>>(volume, holder);
    case 4: return make<DownsamplerSingleBlock<4>>(volume, holder);
    case 8: return make<DownsamplerSingleBlock<8>>(volume, holder);
    // This kernel adds to its pixel, which four leaves share; the others overwrite theirs.
    case 16: return make<Downsampler16>(volume, holder);
    default: return KV_FAIL(kInvalidArg);
    }
}

bool Downsampler::isLayerEmpty(std::int32_t layer) const
{
    const int first = origin().z + layer * factors_.z;
    for (int z = first; z < first + factors_.z; ++z) {
        // The base class takes a z position, not a layer number. Without the qualifier this would
        // call itself.
        if (!CBlocksVisitor::isLayerEmpty(z))
            return false;
    }
    return true;
}

Status Downsampler::getSingleLayer(std::int32_t layer, Image8& image) const
{
    // Sizing comes before the range check, so that a refused layer still yields an image.
    KV_CHECK(image.create(imageSize()));
    if (layer < 0 || layer >= layerCount())
        return kBounds;
    return draw(origin().z + layer * factors_.z, image);
}

} // namespace kelvane
