// Settles a model on the build plate as it would come to rest on a table.
#pragma once

#include "kvcore/mesh/mesh.h"
#include "kvcore/utils/matrix.h"

#include <kelvane/status.h>

namespace kelvane {

// Tips the model over the points it stands on until its centre of mass lies above them, and then slides it back so
// that the centre is over the same spot as before. A model that keeps rolling is left where it got to, with a warning.
// Fails, and leaves the transform alone, when there is nothing to come to rest on.
Status dropToBasePlate(const TriangleMesh& mesh, Matrix& transform);

} // namespace kelvane
