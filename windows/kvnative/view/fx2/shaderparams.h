// The contents of the constant buffers, as the programs in hlsl/ declare them. A register holds four floats, and the
// shaders read matrices by columns, so every matrix here is the transpose of the one it is named for.
#pragma once

#include "kvcore/utils/matrix.h"

#include <cstddef>

namespace kelvane::win {

inline constexpr std::size_t kLightCount = 3;

// What all draws of a frame share.
struct GeneralParams {
    static constexpr unsigned kSlot = 0;

    Float4 lightDirection[kLightCount];
    Float4 lightDiffuseColor[kLightCount];
    Float4 lightSpecularColor[kLightCount];
    Matrix modelToBasePlate;
    Float2 workAreaHalfSize;
    float texCoordScale = 0;
    float padding = 0;
    Matrix worldToBuildArea;
    Float4 oobModelHighliteColor;
};
static_assert(sizeof(GeneralParams) == 304 && offsetof(GeneralParams, worldToBuildArea) == 224);

// The place and the material of one drawable.
struct InstanceParams {
    static constexpr unsigned kSlot = 1;

    Float4 eyePosition;
    Matrix world;
    Float4 worldInverseTranspose[3];
    Matrix worldViewProj;
    Float4 customClipPlane;
    Float4 diffuseColor;
    Float4 emissiveColor;
    Float3 specularColor;
    float specularPower = 0;
};
static_assert(sizeof(InstanceParams) == 256 && offsetof(InstanceParams, customClipPlane) == 192);

// For the pixel shader of the models: where a point of the build volume lies in the highlight of unsupported areas.
struct DistortionParams {
    static constexpr unsigned kSlot = 3;

    Float2 controlPoints[9];
    float layerCount = 0;
    float padding = 0;
};
static_assert(sizeof(DistortionParams) == 80);

// For the pixel shader of ReadStencil.
struct ReadDepthInput {
    static constexpr unsigned kSlot = 2;

    Int2 readPosition;
    Int2 padding;
};

// For the pixel shaders of the grid and the labels.
struct sGridParams {
    static constexpr unsigned kSlot = 5;

    Float4 baseColor;
};

// For the vertex shader of the height labels.
struct HeightLabelParams {
    static constexpr unsigned kSlot = 6;

    Float2 posXy;
    Float2 xDir;
};

// For the pixel shader of PickTriangle.
struct MeshIdCbuffer {
    static constexpr unsigned kSlot = 6;

    std::uint32_t meshId = 0;
    std::uint32_t padding[3] = {};
};

} // namespace kelvane::win
