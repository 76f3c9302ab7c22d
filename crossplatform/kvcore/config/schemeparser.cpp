/*
 * Walks the children of the scheme element in document order and writes each into the scheme it
 * was given, so a later element overrides an earlier one. Materials go through parseMaterial and
 * keep the 0xAARRGGBB order, whereas single colours are looked up in tables and stored with red
 * and blue swapped. Elements that match neither a branch nor a table row change nothing.
 */
#include "kvcore/config/schemeparser.h"

#include "kvcore/config/colortext.h"
#include "kvcore/utils/log.h"
#include "kvcore/utils/numeric.h"

#include <pugixml.hpp>

#include <bit>
#include <cmath>
#include <span>
#include <string_view>

namespace kelvane {
namespace {

// One row ties an attribute of an element to the scheme's member that receives it. An element with
// two colours has two rows.
struct SingleColor {
    std::string_view element;
    const char* attribute;
    uint32_t ColorScheme::*field;
};

// Adding a single colour takes only a row here, provided that loadColorScheme has no branch of its
// own for the element.
constexpr SingleColor kSchemeColors[] = {
    {"buildAreaBounds", "color", &ColorScheme::buildAreaBounds},
    {"crossSection", "edge", &ColorScheme::crossSectionEdge},
    {"crossSection", "surface", &ColorScheme::crossSectionSurface},
    {"supportsSection", "edge", &ColorScheme::supportsSectionEdge},
    {"supportsSection", "surface", &ColorScheme::supportsSectionSurface},
    {"selectedModelBounds", "color", &ColorScheme::selectedModelBounds},
    {"oobModelHighlite", "color", &ColorScheme::oobModelHighlite},
    {"sideLabels", "colorTop", &ColorScheme::sideLabelsTop},
    {"sideLabels", "colorBottom", &ColorScheme::sideLabelsBottom},
    {"heightLabels", "color", &ColorScheme::heightLabels},
};

constexpr SingleColor kGridColors[] = {
    {"walls", "color", &ColorScheme::gridWalls},
    {"floor", "colorTop", &ColorScheme::gridFloorTop},
    {"floor", "colorBottom", &ColorScheme::gridFloorBottom},
};

// An element writes all of its colours: one whose attribute is absent becomes transparent.
void loadSingleColors(ColorScheme& scheme, pugi::xml_node element, std::span<const SingleColor> colors)
{
    // The loop does not stop at the first match, because several rows may name the same element.
    for (const SingleColor& color : colors)
        if (color.element == element.name())
            scheme.*color.field = swapRedAndBlue(parseColor(element.attribute(color.attribute).value()));
}

// A material, in contrast, keeps the values that the element does not name.
void parseMaterial(Material& material, pugi::xml_node node)
{
    // A missing node has no attributes, so callers may pass the result of child() unchecked and
    // the material stays as it was.
    for (const pugi::xml_attribute attribute : node.attributes()) {
        const std::string_view name = attribute.name();
        if (name == "emissive")
            material.emissive = parseColor(attribute.value());
        else if (name == "diffuse")
            material.diffuse = parseColor(attribute.value());
        else if (name == "specular")
            material.specular = parseColor(attribute.value());
        else if (name == "specularPower")
            material.specularPower = attribute.as_float();
    }
}

void loadModel(ColorScheme& scheme, pugi::xml_node model)
{
    const pugi::xml_attribute state = model.attribute("state");
    const std::string_view stateName = state.value();
    // Tests the attribute itself, not its text: only a model without a state sets the normal
    // material. A state other than the two below is ignored.
    if (!state)
        parseMaterial(scheme.model, model.child("colors"));
    else if (stateName == "hover")
        parseMaterial(scheme.hover, model.child("colors"));
    else if (stateName == "selected")
        parseMaterial(scheme.selected, model.child("colors"));
}

void loadSupports(ColorScheme& scheme, pugi::xml_node supports)
{
    const pugi::xml_node tipsOnly = supports.child("tipsOnly");
    // Without the element or the attribute this reads 0. The angle and bottomView are thus reset
    // by each supports element, while the materials keep what is not named.
    const double degrees = tipsOnly.attribute("degAngle").as_float();
    parseMaterial(scheme.supports, supports.child("colors"));
    parseMaterial(scheme.tipsOnly, tipsOnly);
    parseMaterial(scheme.preview, supports.child("preview"));
    parseMaterial(scheme.fail, supports.child("fail"));
    // Stored as a sine, so 30 degrees becomes 0.5.
    scheme.tipsOnlySinAngle = float(std::sin(toRadians(degrees)));
    scheme.bottomView = supports.attribute("bottomView").as_uint();
}

// Absent attributes read as 0, not as the current value. An element without any thus ends with the
// default size, major and minor, but with gridA at 0, which passes its check.
void loadGridTexture(ColorScheme& scheme, pugi::xml_node texture)
{
    // Holds the member initializers of ColorScheme, so the fallbacks follow any change made there.
    constexpr ColorScheme kDefaults;
    scheme.gridTextureSize = texture.attribute("size").as_int();
    scheme.gridMajor = uint8_t(texture.attribute("major").as_int());
    scheme.gridMinor = uint8_t(texture.attribute("minor").as_int());
    scheme.gridA = uint8_t(texture.attribute("a").as_int());

    // The sign is tested first because the lowest int, as unsigned, is 0x80000000 and would pass
    // as a single bit.
    if (scheme.gridTextureSize < 1 || !std::has_single_bit(uint32_t(scheme.gridTextureSize))) {
        logWarning("texture/@size must be a power of 2");
        scheme.gridTextureSize = kDefaults.gridTextureSize;
    }
    // Lets 0, 1, 2, 4, 8 and 16 through; anything else is replaced without a message.
    if (scheme.gridA > 16 || std::popcount(scheme.gridA) > 1)
        scheme.gridA = kDefaults.gridA;
    // Both are replaced together, since one default alone might not restore the order: with major
    // and minor at 255, resetting major would leave them equal.
    if (scheme.gridMajor <= scheme.gridMinor) {
        logWarning("texture/@major must be > texture/@minor");
        scheme.gridMajor = kDefaults.gridMajor;
        scheme.gridMinor = kDefaults.gridMinor;
    }
}

void loadCoordinateGrid(ColorScheme& scheme, pugi::xml_node grid)
{
    for (const pugi::xml_node child : grid) {
        if (std::string_view(child.name()) == "texture")
            loadGridTexture(scheme, child);
        else
            loadSingleColors(scheme, child, kGridColors);
    }
}

} // namespace

void loadColorScheme(ColorScheme& scheme, pugi::xml_node node)
{
    for (const pugi::xml_node child : node) {
        const std::string_view name = child.name();
        if (name == "basePlatform")
            parseMaterial(scheme.basePlatform, child.child("colors"));
        else if (name == "model")
            loadModel(scheme, child);
        else if (name == "supports")
            loadSupports(scheme, child);
        else if (name == "coordinateGrid")
            loadCoordinateGrid(scheme, child);
        else
            loadSingleColors(scheme, child, kSchemeColors);
    }
}

} // namespace kelvane
