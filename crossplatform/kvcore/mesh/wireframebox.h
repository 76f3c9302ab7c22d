// An axis-aligned box drawn as its twelve edges, in the colour of the build area.
#pragma once

#include "kvcore/mesh/mesh.h"

namespace kelvane {

// Pairs of the corners of a Box: the edges along x, then y, then z.
inline constexpr std::uint32_t kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                                   {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

class WireframeBox2 final : public ColorMesh {
public:
    // Any two opposite corners will do.
    WireframeBox2(Float3 a, Float3 b, VisualKind kind);
};

} // namespace kelvane
