// Unit spheres made by subdividing a regular solid: the stock that support meshes are cut from, and the source of the
// directions that supports grow in.
#pragma once

#include "kvcore/utils/vector.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kelvane {

// No face crosses the equator, so either half can serve as the cap of a tube.
struct GeodesicSphere {
    enum class Seed { Icosahedron, Octahedron };
    using Face = std::array<std::uint32_t, 3>;

    // Subdivides the seed `level` + 1 times.
    GeodesicSphere(Seed seed, int level);

    // By rising z, the same order in every build; those on the equator run counter-clockwise.
    std::vector<Double3> vertices;
    std::uint32_t equatorBegin = 0, equatorEnd = 0;

    // Counter-clockwise seen from outside, the lower half first.
    std::vector<Face> faces;
    std::uint32_t lowerFaceCount = 0;

    Float3 meanFaceExtent;
};

// The coarsest of five shared spheres whose faces are about as small as `detail` when it is scaled to `radii`.
const GeodesicSphere& sphereForDetail(Float3 radii, float detail);

} // namespace kelvane
