// The colours of the 3D view, as the host's configuration gives them. All are premultiplied by their alpha.
#pragma once

#include <cstdint>

namespace kelvane {

// Its colours are 0xAARRGGBB.
struct Material {
    std::uint32_t emissive = 0;
    std::uint32_t diffuse = 0;
    std::uint32_t specular = 0;
    float specularPower = 0;

    friend bool operator==(const Material&, const Material&) = default;
};

// The single colours are 0xAABBGGRR: red, green, blue and alpha in memory order, ready to go into a vertex.
struct ColorScheme {
    Material basePlatform, model, hover, selected;
    Material supports, tipsOnly, preview, fail;

    std::uint32_t buildAreaBounds = 0;
    std::uint32_t crossSectionEdge = 0;
    std::uint32_t crossSectionSurface = 0;
    std::uint32_t supportsSectionEdge = 0;
    std::uint32_t supportsSectionSurface = 0;
    std::uint32_t selectedModelBounds = 0;
    std::uint32_t oobModelHighlite = 0;

    // Supports seen from below: 0 as usual, otherwise only their tips, and with 2 also recoloured.
    std::uint32_t bottomView = 0;

    std::int32_t gridTextureSize = 512; // a power of two
    std::uint8_t gridMajor = 255;
    std::uint8_t gridMinor = 127;
    std::uint8_t gridA = 8; // anisotropy
    std::uint32_t gridWalls = 0;
    std::uint32_t gridFloorTop = 0;
    std::uint32_t gridFloorBottom = 0;

    std::uint32_t sideLabelsTop = 0;
    std::uint32_t sideLabelsBottom = 0;
    std::uint32_t heightLabels = 0;

    // How steeply the camera must look up for the view to count as from below.
    float tipsOnlySinAngle = 0;

    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

} // namespace kelvane
