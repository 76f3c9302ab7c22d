/*
 * Holds one table of lights for the process, which starts as the built-in defaults and is rebuilt
 * from XML by loadLights; lightTable returns a reference to that same table, so a later load shows
 * through it.
 */
#include "kvnative/view/fx2/lights.h"

#include "kvcore/config/colortext.h"
#include "kvcore/utils/log.h"

#include <pugixml.hpp>

namespace kelvane::win {
namespace {

constexpr LightTable kDefaultLights{{
    {{-0.5265408f, -0.5735765f, -0.6275069f}, {0.9f, 0.9f, 0.9f}, {1.0f, 0.9607844f, 0.8078432f}},
    {{0.7198464f, 0.3420201f, 0.6040227f}, {0.7f, 0.7f, 0.7f}, {0, 0, 0}},
    {{0.4545195f, -0.7660444f, 0.4545195f}, {0.35f, 0.35f, 0.35f}, {0.3231373f, 0.3607844f, 0.3937255f}},
}};

LightTable gLights = kDefaultLights;

void readColor(pugi::xml_node element, Float3& color)
{
    if (element)
        color = Float3::load(parseColorFloat(element.child_value()).data());
}

void readLight(pugi::xml_node element, Light& light)
{
    // A direction counts only when all three attributes are present; with x and y alone, the
    // default stays whole.
    const auto x = element.attribute("x"), y = element.attribute("y"), z = element.attribute("z");
    if (x && y && z)
        light.direction = normalize(Float3{x.as_float(), y.as_float(), z.as_float()});
    readColor(element.child("diffuse"), light.diffuse);
    readColor(element.child("specular"), light.specular);
}

} // namespace

const LightTable& lightTable()
{
    return gLights;
}

void loadLights(const pugi::xml_node& lights)
{
    // Starting from the defaults again keeps values of an earlier load from surviving.
    gLights = kDefaultLights;
    std::size_t count = 0;
    for (const pugi::xml_node element : lights.children("light")) {
        if (count == kLightCount) {
            logWarning("For performance reasons, max. 3 lights are supported: ignoring the rest of them");
            break;
        }
        // Elements fill slots in document order: a single one changes slot 0 and leaves 1 and 2 at
        // their defaults.
        readLight(element, gLights[count++]);
    }
}

} // namespace kelvane::win
