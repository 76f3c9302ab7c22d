// An axis-aligned box, laid out as the six floats that the host sees: minimum, then maximum.
#pragma once

#include "kvcore/utils/vector.h"

#include <cfloat>

namespace kelvane {

// A new box is empty: inside out, so that the first point added becomes both of its corners.
struct Box {
    Float3 min = Float3::all(FLT_MAX);
    Float3 max = Float3::all(-FLT_MAX);

    static constexpr Box load(const float* values) { return {Float3::load(values), Float3::load(values + 3)}; }
    constexpr void store(float* values) const
    {
        min.store(values);
        max.store(values + 3);
    }

    constexpr bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    constexpr Float3 size() const { return max - min; }
    constexpr Float3 center() const { return (min + max) * 0.5f; }

    // Bits 0, 1 and 2 of the index choose the maximum in x, y and z.
    constexpr Float3 corner(int index) const
    {
        return {index & 1 ? max.x : min.x, index & 2 ? max.y : min.y, index & 4 ? max.z : min.z};
    }

    constexpr void add(Float3 point) { add(Box{point, point}); }
    constexpr void add(const Box& other)
    {
        min = {std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z)};
        max = {std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z)};
    }

    friend constexpr bool operator==(const Box&, const Box&) = default;
};
static_assert(sizeof(Box) == 6 * sizeof(float));

} // namespace kelvane
