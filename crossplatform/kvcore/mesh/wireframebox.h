// An axis-aligned box drawn as its twelve edges, in the colour of the build area.
#pragma once

#include "kvcore/mesh/mesh.h"

namespace kelvane {

class WireframeBox2 final : public ColorMesh {
public:
    // Any two opposite corners will do.
    WireframeBox2(Float3 a, Float3 b, VisualKind kind);
};

} // namespace kelvane
