// The effects that everything is drawn with: a vertex shader, a pixel shader and the input layout of one vertex type.
// The build compiles the sources in hlsl/ into "SHADER" resources of the module.
#pragma once

#include "kvnative/utils/comptr.h"

#include <array>
#include <cstdint>
#include <d3d11.h>

namespace kelvane::win {

enum class EffectId : std::uint8_t {
    Lines,
    Model,
    ShadowCaster,
    BasePlate,
    ShadowFilter,
    ReadStencil,
    SideLabels,
    Grid,
    Supports,
    SupportPreview,
    Normals,
    HeightLabels,
    SupportsFromBelow,
    PickTriangle,
};
inline constexpr std::size_t kEffectCount = std::size_t(EffectId::PickTriangle) + 1;

struct Effect {
    ComPtr<ID3D11InputLayout> inputLayout; // null when the vertex shader reads no vertices
    ComPtr<ID3D11VertexShader> vertexShader;
    ComPtr<ID3D11PixelShader> pixelShader;

    void bind(ID3D11DeviceContext* context) const;
};

class EffectSet {
public:
    // `multisampled` says what kind of texture ReadStencil will be given.
    HRESULT Create(ID3D11Device* device, bool multisampled);

    const Effect& getEffect(EffectId id) const { return effects_[std::size_t(id)]; }

private:
    std::array<Effect, kEffectCount> effects_;
};

} // namespace kelvane::win
