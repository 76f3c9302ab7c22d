// Brings a mesh with absurd coordinates, drawn in micrometres or far from the origin, to where it can be seen.
#pragma once

#include "kvcore/mesh/mesh.h"

namespace kelvane {

// Shrinks the mesh by a power of ten if it is larger than 800, centres it if it then reaches beyond 500, and warns of
// either. Requires the mesh's bounds and keeps them right. Returns the scale.
double fixOutOfBounds(TriangleMesh& mesh);

} // namespace kelvane
