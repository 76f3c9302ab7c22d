// Which layers get a slice of the highlight's texture array, and which unsupported areas are drawn into each.
#pragma once

#include "kvcore/supports/find/unsupportedarea.h"

#include <span>
#include <vector>

namespace kelvane::win {

struct SlicePlan {
    static constexpr float kNoSlice = -1;

    std::vector<float> sliceOfLayer;                      // as the shader reads it
    std::vector<std::span<const UnsupportedArea>> slices; // each a run of areas of one layer
};

// Areas outside the layers are named in a warning. Layers beyond the capacity get no slice, and so no tint.
SlicePlan planSlices(std::span<const UnsupportedArea> areas, std::int32_t lastLayer, std::size_t capacity);

} // namespace kelvane::win
