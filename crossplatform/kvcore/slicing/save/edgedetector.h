// The edge filter: it blurs a layer, squares the blur, and scales each pixel by a level that runs from the edge level,
// where the neighbourhood is dark, to the interior level, where it is fully lit. Outside the image it is dark.
// A detector serves one thread at a time and allocates nothing once it has seen an image of the size.
#pragma once

#include "kvcore/image/image8.h"

#include <kelvane/records/slicing.h>

namespace kelvane {

class EdgeDetector {
public:
    // kFalse when the options ask for nothing and kInvalidArg for an unknown mode; both leave the image alone.
    Status apply(Image8& image, const EdgeFilterOptions& options);

private:
    void copyWithMargins(const Image8& image);
    std::uint8_t* original(std::int32_t x, std::int32_t y);

    // The unfiltered image inside a black frame, so that no tap needs a bounds check.
    std::vector<std::uint8_t> original_;
    std::ptrdiff_t pitch_ = 0;
};

} // namespace kelvane
