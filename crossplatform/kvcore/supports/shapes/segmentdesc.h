// The description of one solid of a tree support, in voxels. A voxel is sampled at its integer coordinates.
#pragma once

#include "kvcore/utils/vector.h"

#include <cstdint>

namespace kelvane {

enum class SegmentKind : std::int32_t {
    Capsule,       // the ellipsoid of `radii`, swept from `a` to `b`
    Ellipsoid,     // around `a`
    HalfEllipsoid, // the part of that ellipsoid at or above `a`
    Cone,          // the ellipsoid at `a`, one `ratio` times its size at `b`, and the frustum between their middles
};

// The radii must be positive and a cone's ratio must not be negative. A cone may widen, and its ends may coincide.
struct SegmentDesc {
    SegmentKind kind = SegmentKind::Capsule;
    float ratio = 1;
    // Scales the radii to the size that chooses the fineness of the mesh, so that the pieces of a tip match.
    float detailFactor = 1;
    Float3 a, b;
    Float3 radii;

    static constexpr SegmentDesc ellipsoid(Float3 center, Float3 radii, float detailFactor = 1)
    {
        return {SegmentKind::Ellipsoid, 1, detailFactor, center, center, radii};
    }
    static constexpr SegmentDesc halfEllipsoid(Float3 center, Float3 radii)
    {
        return {SegmentKind::HalfEllipsoid, 1, 1, center, center, radii};
    }
    // An ellipsoid when the ends coincide.
    static constexpr SegmentDesc capsule(Float3 a, Float3 b, Float3 radii)
    {
        return {a == b ? SegmentKind::Ellipsoid : SegmentKind::Capsule, 1, 1, a, b, radii};
    }
    static constexpr SegmentDesc cone(Float3 a, Float3 b, Float3 radii, float ratio, float detailFactor = 1)
    {
        return {SegmentKind::Cone, ratio, detailFactor, a, b, radii};
    }

    // The size at `b` over the size at `a`.
    constexpr float endRatio() const { return kind == SegmentKind::Cone ? ratio : 1; }

    friend constexpr bool operator==(const SegmentDesc&, const SegmentDesc&) = default;
};

} // namespace kelvane
