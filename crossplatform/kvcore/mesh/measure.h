// What is measured once of a loaded mesh, so that later questions need not read its vertices.
#pragma once

#include "kvcore/mesh/mesh.h"

namespace kelvane {

// A small mesh keeps every distinct position, a large one the farthest vertex in each of some 45,000 directions from
// its centre. Requires the mesh's bounds.
void updateHullPoints(TriangleMesh& mesh);

// The centre of the surface, each triangle weighted by its area; the middle of the bounds when there is no area.
void updateCenterOfMass(TriangleMesh& mesh);

} // namespace kelvane
