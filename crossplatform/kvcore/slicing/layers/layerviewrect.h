// Where the layer images lie on the print area. They are as large as the voxel volume, which may cover a corner of the
// plate or reach beyond it.
#pragma once

#include "kvcore/utils/vector.h"

#include <kelvane/records/slicing.h>

namespace kelvane {

// All in pixels of the print area.
struct LayerViewRect {
    Int2 printArea;
    Int2 origin; // of a layer image
    // The part of the print area that a layer image covers; both are zero when there is none.
    Int2 visibleOrigin;
    Int2 visibleSize;
};

// Requires the header of a slicer, or one that has passed checkStoredHeader.
LayerViewRect computeLayerViewRect(const LayersHeader& header);

} // namespace kelvane
