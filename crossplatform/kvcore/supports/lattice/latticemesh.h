// The geometry of the base-plate lattice: a post at every crossing of a square grid, joined by beams into one closed
// solid that stands on the plate.
#pragma once

#include "kvcore/utils/vector.h"

#include <kelvane/records/supports.h>
#include <kelvane/status.h>

namespace kelvane {

class SupportMesh;

// The crossings from `first` to `last`, both included; crossing (0, 0) is the middle of the plate.
struct LatticeGrid {
    Int2 first, last;
};

// Fills a new mesh and gives it a GPU buffer. kInvalidArg for fewer than two crossings on an axis, or for more than
// 32-bit indices can count.
Status buildLattice(SupportMesh& mesh, LatticeGrid grid, const LatticeParameters& parameters);

} // namespace kelvane
