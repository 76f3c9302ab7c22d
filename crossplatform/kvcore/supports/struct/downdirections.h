// The finite sets of directions along which supports grow: the downward vertices of a subdivided octahedron.
#pragma once

#include "kvcore/utils/vector.h"

#include <memory>
#include <vector>

namespace kelvane {

// Unit vectors, the steepest first.
struct DownDirections {
    std::vector<Float3> stem;
    std::vector<Float3> highResolutionStem; // those of a finer sphere that `stem` lacks
    std::vector<Float3> body;               // the steeper ones of `stem`
};

// The directions whose z is below the limits. Callers that ask for the same limits in a row share the sets; sets once
// handed out never change.
std::shared_ptr<const DownDirections> precalculateDownDirections(float stemLimit, float bodyLimit);

} // namespace kelvane
