// Finds a model a free place on the build plate, close beside the others.
#pragma once

#include "kvcore/mesh/mesh.h"
#include "kvcore/utils/matrix.h"

#include <kelvane/status.h>

#include <optional>

namespace kelvane {

struct LayoutItem {
    std::shared_ptr<const TriangleMesh> mesh;
    Matrix transform;
};

// In millimetres.
struct LayoutParameters {
    float spacing = 0;                 // the gap wanted between two models
    float similarSizeTolerance = 0.1f; // models that differ by no more are lined up with each other
    float overlapTolerance = 0.025f;   // by how much the gap may fall short
};

class Layout {
public:
    // Moves `item` and answers kOk, or leaves it and answers kFalse: there is no room, or it is in place already.
    static Status autoTranslate(std::span<const LayoutItem> others, LayoutItem& item,
                                const LayoutParameters& parameters);

private:
    // A model seen from above, grown by half the spacing on every side.
    struct Footprint {
        Float2 min, max;

        Float2 size() const { return max - min; }
        Float2 center() const { return (min + max) * 0.5f; }
        Footprint unitedWith(const Footprint& other) const;
    };

    Layout(std::span<const LayoutItem> others, const LayoutParameters& parameters);

    Footprint footprintOf(const Box& bounds) const;
    bool fitsAt(const Footprint& candidate) const;

    // Both give the minimum corner of the place.
    std::optional<Float2> placeBesideSimilar(Float2 size) const;
    std::optional<Float2> placeTouching(Float2 size) const;

    LayoutParameters parameters_;
    Footprint plate_;
    std::vector<Footprint> footprints_;
    Footprint occupied_{{FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX}};
};

} // namespace kelvane
