// Image8 to and from PNG. Any number of threads may use the codec at once. What libpng objects to is logged as
// "PNG error: ..." and gives kFail; a failing stream or file gives its own code.
#pragma once

#include "kvcore/image/image8.h"
#include "kvcore/platform/filestreams.h"

#include <optional>

namespace kelvane {

// Anything but 8-bit greyscale gives kInvalidArg, and so does a size other than the required one, before any memory
// is spent on it. After a failure the image's pixels mean nothing.
Status loadGrayscale(Image8& image, iStreamForRead& stream, std::optional<Int2> requiredSize = {});

// Replaces the bytes of `png` and keeps its capacity. An image that was never created gives kPointer.
Status writeGrayscale(std::vector<std::uint8_t>& png, const Image8& image);
Status writeGrayscale(const Path& path, const Image8& image);

// Two bits a pixel, for images of the values 0 (black), 1 (green), 2 (white) and 3 (yellow).
Status writePalettized(const Path& path, const Image8& image);

} // namespace kelvane
