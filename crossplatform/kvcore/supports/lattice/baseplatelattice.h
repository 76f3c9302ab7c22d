// A low grid of walls on the build plate, under everything of a job that touches it.
#pragma once

#include <kelvane/records/supports.h>
#include <kelvane/status.h>

namespace kelvane {

struct SupportsContext;

// Replaces the job's lattice; kFalse, and no lattice, when nothing stands on the plate. Parameters that are not finite,
// or a pitch that is not positive, give kInvalidArg and leave the old lattice in place.
Status buildBasePlateLattice(SupportsContext& context, const LatticeParameters& parameters);

} // namespace kelvane
