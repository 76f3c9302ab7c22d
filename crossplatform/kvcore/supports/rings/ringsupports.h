// Ring supports for one model: its underside, where it faces steeply down below a height, is traced into contours,
// and each contour becomes a skirt that stands on the plate. The model's trees below that height give way to them.
#pragma once

#include "kvcore/supports/rings/contours.h"
#include "kvcore/supports/supportscontext.h"

namespace kelvane {

// kFalse, leaving the job as it was, when nothing can carry a ring; kInvalidArg for parameters with which a wall would
// not end or not be finite. A `debugFolder` that names a folder gets pictures of the heights and normals.
Status ringSupports(std::uint8_t modelId, SupportsContext& context, const RingSupportParameters& parameters,
                    NormalPixels normals, const std::wstring& debugFolder);

// A contour in pixels of the map, set on the surface beneath it in voxels, with the surface's normals, and
// straightened within `tolerance` voxels.
std::vector<VertexPositionNormal> liftContour(const HeightMap& heights, NormalPixels normals, const Contour& contour,
                                              Int2 origin, float tolerance);

// Drops points of a closed polygon, nearest its neighbours' line first, while they lie within `tolerance` of it.
void simplifyContour(std::vector<VertexPositionNormal>& contour, float tolerance);

// Appends the ring of one contour to `rings`; false when it has none.
bool makeMeshFromContour(const HeightMap& heights, NormalPixels normals, const Contour& contour, Int2 origin,
                         const SupportsContext& context, const RingSupportParameters& parameters,
                         SupportMeshList& rings);

} // namespace kelvane
