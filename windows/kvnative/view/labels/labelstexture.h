// The engine draws no letters of its own. A set of labels is one image from the host: a distance field, in which the
// labels lie one below the other.
#pragma once

#include "kvnative/view/quads.h"

namespace kelvane::win {

// Asks the host's logging sink for the image, an 8-bit greyscale PNG, and logs what goes wrong with it. The colour
// starts transparent.
HRESULT loadLabelsTexture(TintedTexture& labels, ID3D11Device* device, ID3D11DeviceContext* context, const char* name);

} // namespace kelvane::win
