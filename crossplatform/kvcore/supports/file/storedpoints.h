// Grows supports again from stored points, on the models as they stand now.
#pragma once

#include "kvcore/mesh/modelsliceinput.h"
#include "kvcore/supports/supportpoint.h"

#include <kelvane/status.h>

#include <span>

namespace kelvane {

class SupportsBuilder;

// Sends what was stored for one model to another.
struct ModelIdPair {
    std::uint8_t oldId, newId;
};

// One point at a time, in the order given, each with its own settings, which the builder then keeps. With pairs, only
// the models that are a pair's new id get supports. A point whose model is missing, or for which no support fits, is
// passed over. Requires settings indices inside the table.
Status rebuildFromStoredPoints(SupportsBuilder& builder, const StoredSupportPoints& stored,
                               std::span<const ModelSliceInput> models, std::span<const ModelIdPair> pairs);

} // namespace kelvane
