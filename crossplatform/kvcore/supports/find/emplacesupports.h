// Covers unsupported areas with the points that automatic supports grow from.
#pragma once

#include "kvcore/supports/find/unsupportedarea.h"

#include <span>
#include <vector>

namespace kelvane {

struct SupportsSettings;

// Replaces `points` with voxel positions, each on a pixel of its area. Every area is covered from its rim inwards
// with disks of the area spacing; a point nearer than the minimum distance to an earlier one is left out.
// kInvalidArg for a spacing that is not positive.
Status emplaceSupports(const SupportsSettings& settings, std::span<const UnsupportedArea> areas,
                       std::vector<Float3>& points);

} // namespace kelvane
