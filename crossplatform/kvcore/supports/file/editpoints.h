// Rewrites a support-points file of the current version without any support job, for a host that has removed or
// copied a model. Each gives kOk when it has written a file, and kFalse when no point or ring is left to write.
#pragma once

#include "kvcore/utils/streams.h"

namespace kelvane {

// Both leave out the model's points and rings.
Status filterPoints(iStreamForRead& in, iStreamForWrite& out, std::uint8_t modelId);
Status deleteModelPoints(iStreamForRead& in, iStreamForWrite& out, std::uint8_t modelId);

// Appends a copy of the source model's points and rings under the new id; `cloned` tells whether there were any.
Status cloneModelPoints(iStreamForRead& in, iStreamForWrite& out, std::uint8_t sourceId, std::uint8_t newId,
                        bool& cloned);

} // namespace kelvane
