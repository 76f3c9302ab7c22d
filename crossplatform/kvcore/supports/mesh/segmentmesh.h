// The triangles of one segment of a support, cut from a shared sphere whose fineness follows the segment's size.
#pragma once

#include "kvcore/mesh/mesh.h"
#include "kvcore/supports/shapes/segmentdesc.h"

#include <kelvane/records/supports.h>

namespace kelvane {

// How much larger than its shape a segment is drawn, in voxels: about the reach of the outermost voxels it fills.
inline constexpr double kSegmentMeshMargin = 0.75;

// Appends a closed surface with vertices of its own, in voxels and without normals, counter-clockwise from outside.
void buildSegmentMesh(TriangleMesh& mesh, const SegmentDesc& segment, const SupportsParameters& parameters);

} // namespace kelvane
