// Makes the mesh that shows and slices a ring support from its contour, freshly traced or stored with its model.
// A ring is left as it was when no solid can be built. Both builders need the application.
#pragma once

#include "kvcore/mesh/modelsliceinput.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/settings.h"

namespace kelvane {

// kInvalidArg, without a log line, for parameters with which a wall would not end or not be finite.
// The size field is not looked at.
Status checkRingParameters(const RingSupportParameters& parameters);

// From positions in the job's voxels and normals in the scene's frame. The ring keeps the contour, in the scene's
// millimetres.
Status buildRing(SupportMesh& ring, std::vector<VertexPositionNormal> contour, const SupportsSettings& settings,
                 const RingSupportParameters& parameters);

// From a contour in the model's own coordinates, which the ring keeps as it is, with the model's id. The model's
// transform must include the half turn, as those of a supports context do. Any contour gives a ring or a failure.
Status restoreRing(SupportMesh& ring, std::span<const VertexPositionNormal> storedContour,
                   const SupportsSettings& settings, const RingSupportParameters& parameters,
                   const ModelSliceInput& model);

} // namespace kelvane
