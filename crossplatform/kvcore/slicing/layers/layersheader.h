// Where a LayersHeader comes from: a slicer, or an archive that may hold anything.
#pragma once

#include "kvcore/utils/vector.h"

#include <kelvane/records/slicing.h>
#include <kelvane/status.h>

namespace kelvane {

class CSlicerImpl;

// Requires a slicer that has rasterised, in a mode whose factors are not 0.
LayersHeader describeLayers(const CSlicerImpl& slicer);

// The plate in pixels, which is the resolution of the projector that the layers were made for.
Int2 printArea(const LayersHeader& header);

// kWrongResolution for the layers of another projector; kInvalidArg for a header that no slicer has made.
Status checkStoredHeader(const LayersHeader& header, Int2 projectorResolution);

} // namespace kelvane
