// Ties points to the models they lie on. Points are found in voxels, but are kept in their model's own coordinates so
// that they follow it.
#pragma once

#include "kvcore/mesh/modelsliceinput.h"

#include <optional>
#include <span>

namespace kelvane {

// In millimetres. A point further than this from every model is on none.
inline constexpr float kMappingDistance = 0.1f;

struct MappingRecord {
    Float3 position;
    Float3 direction;

    // Of the nearest model so far.
    float distance = FLT_MAX;
    std::uint8_t modelId = kNoModelId;
    Float3 localPosition;
    Float3 localDirection; // of unit length
};

struct FindSupportMesh {
    // Gives the model every record that is nearer to it than to its model so far. Only triangles that come within the
    // mapping distance of a point's height are looked at. The records are in the frame that the model's transform leads
    // to, or with `turned` in that frame turned half a turn.
    static void searchMesh(std::span<MappingRecord> records, const ModelSliceInput& model, bool turned);

    // The model that all the records have found, if there is one.
    static std::optional<std::uint8_t> commonModel(std::span<const MappingRecord> records);
};

Float3 closestPointOnTriangle(Float3 point, const Triangle& triangle);

} // namespace kelvane
