// From layer images to the colour pictures that the host shows. Only the visible part of the print area is written.
#pragma once

#include "kvcore/image/image8.h"
#include "kvcore/slicing/layers/layerviewrect.h"

namespace kelvane {

// The visible rectangle of a picture, as 0xAARRGGBB.
struct PictureTarget {
    std::span<std::uint32_t> pixels; // from its first pixel to its last
    std::size_t pitch = 0;           // in pixels
};

// Byte n of a level scales byte n of a projector pixel.
struct Compensation {
    std::uint32_t color = 0xFFFFFFFF; // the levels of every pixel, unless there is an image
    std::vector<std::uint32_t> image; // of the layer images' size
};

// The models in grey, supports tinted green and their tips blue. The images of the supports may be null.
void drawPreview(const Image8& model, const Image8* supports, const Image8* tips, const LayerViewRect& rect,
                 const PictureTarget& target);

void drawProjectorView(const Image8& layer, const Compensation& compensation, const LayerViewRect& rect,
                       const PictureTarget& target);

} // namespace kelvane
