// The three lights of the 3D view. The application loads them from its configuration before any view exists.
#pragma once

#include "kvnative/view/fx2/shaderparams.h"

#include <array>

namespace pugi {
class xml_node;
}

namespace kelvane::win {

struct Light {
    Float3 direction; // in camera space, so the light moves with the camera
    Float3 diffuse;
    Float3 specular;
};

using LightTable = std::array<Light, kLightCount>;

const LightTable& lightTable();

// What the <lights> element leaves out keeps its default; the node may be null.
void loadLights(const pugi::xml_node& lights);

} // namespace kelvane::win
