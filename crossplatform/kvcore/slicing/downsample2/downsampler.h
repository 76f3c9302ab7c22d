// From voxels to layer images: a pixel's grey grows with the share of solid voxels that it covers, from 0 to 255.
// Columns go with x and rows with y. A downsampler borrows its volume, which must not change meanwhile, and keeps no
// state, so any number of threads may draw layers at once.
#pragma once

#include "kvcore/image/image8.h"
#include "kvcore/slicing/blockstorage/blocksvisitor.h"
#include "kvcore/slicing/main/downsamplemode.h"

#include <memory>

namespace kelvane {

class Downsampler : protected CBlocksVisitor {
public:
    // The modes 1, 4, 8 and 16 are voxels per pixel in x and y. A high nibble of 2, 4 or 8 is voxels per layer, and
    // always comes with 8 per pixel. Any other mode gives kInvalidArg and leaves the holder as it was.
    static Status construct(const ContainersSet& volume, DownsampleMode mode, std::unique_ptr<Downsampler>& holder);

    virtual ~Downsampler() = default;

    // The voxels that one pixel of one layer covers.
    Int3 factors() const { return factors_; }
    Int2 imageSize() const { return (volume().box().size() / factors_).xy(); }
    std::int32_t layerCount() const { return volume().box().size().z / factors_.z; }

    // Sizes the image and draws the layer. A layer outside the volume gives kBounds and a black image.
    Status getSingleLayer(std::int32_t layer, Image8& image) const;
    // Whether a layer inside the volume certainly draws black, without drawing it.
    bool isLayerEmpty(std::int32_t layer) const;

protected:
    Downsampler(const ContainersSet& volume, Int3 factors) : CBlocksVisitor(volume), factors_(factors) {}

private:
    // Draws the layer whose lowest voxels lie at z into a black image.
    virtual Status draw(int z, Image8& image) const = 0;

    Int3 factors_;
};

} // namespace kelvane
