// Saves a job's supports as a support-points file. Both give kOk when they have written one, and kFalse when there is
// no point or ring to write. Saving ties every new ring to its model; one that lies on none, or on two, is never saved.
#pragma once

#include "kvcore/utils/streams.h"

#include <span>

namespace kelvane {

struct SupportsContext;

// Everything but the points and rings of one model; 255 leaves nothing out.
Status savePoints(SupportsContext& context, iStreamForWrite& stream, std::uint8_t leftOutModelId);

// Every manual point and every ring, but the automatic points of the listed models only.
Status saveManualPoints(SupportsContext& context, iStreamForWrite& stream, std::span<const std::uint8_t> modelIds);

} // namespace kelvane
