// How much of the build plate a job stands on.
#pragma once

#include "kvcore/config/warp.h"

#include <optional>

namespace kelvane {

struct SupportsContext;

// The rectangle, in millimetres of the scene, around the feet of the supports, the rings, and the models where they
// touch the plate. Nothing when that has no area.
std::optional<Rect> plateFootprint(const SupportsContext& context);

} // namespace kelvane
