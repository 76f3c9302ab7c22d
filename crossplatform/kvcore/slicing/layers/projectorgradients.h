// The image that evens out a projector's light: for each pixel of a layer image, four levels by which to scale it.
#pragma once

#include "kvcore/utils/vector.h"

#include <kelvane/records/slicing.h>

#include <vector>

namespace kelvane::ProjectorGradients {

// Row after row. The three low bytes of a pixel carry the colour, the highest the two terms alone. Here the centres are
// in pixels of this image.
std::vector<std::uint32_t> create(Int2 size, const ProjectorGradientParams& parameters);

} // namespace kelvane::ProjectorGradients
