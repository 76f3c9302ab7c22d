// Cleans a freshly loaded mesh and closes its holes. There is no tolerance: two vertices are the same point only when
// their coordinates have the same bits.
#pragma once

#include "kvcore/mesh/mesh.h"
#include "kvcore/utils/progress.h"

namespace kelvane {

// Drops the triangles that have two corners at one point or that repeat an earlier one, whichever way they are wound.
// Then fills every hole with triangles that have vertices of their own and are wound like the surface round them.
void repairMesh(TriangleMesh& mesh, ProgressRange progress = {});

} // namespace kelvane
