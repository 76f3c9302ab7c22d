// The pipeline states that the scene's draws choose among. Binding a draw's state sets only what differs from the
// draw before it.
#pragma once

#include "kvnative/view/fx2/shaders2.h"

#include <optional>

namespace kelvane::win {

// All of them write depth.
enum class DepthMode : std::uint8_t {
    Test,
    Always,
    TestAndStamp, // leaves the stencil reference in every pixel won, for the model picker
};

enum class RasterizerMode : std::uint8_t { FrontFaces, FrontFacesBiased, BackFaces };

// Colours are premultiplied.
enum class BlendMode : std::uint8_t {
    Opaque,
    Premultiplied, // blends the colour and replaces the alpha
    PremultipliedAlpha,
};

struct EffectState {
    EffectId effect;
    BlendMode blend = BlendMode::Opaque;
    DepthMode depth = DepthMode::Test;
    std::uint8_t stencilReference = 0;
    RasterizerMode rasterizer = RasterizerMode::FrontFaces;
};

class RenderState {
public:
    HRESULT Create(ID3D11Device* device, bool multisampled);

    const EffectSet& effects() const { return effects_; }

    // Required before the first applyEffect of a pass, since anyone may have used the context meanwhile.
    void forgetBindings() { bound_.reset(); }

    // `instanceConstants` is the InstanceParams buffer of the drawable.
    void applyEffect(ID3D11DeviceContext* context, ID3D11Buffer* instanceConstants, const EffectState& state);

private:
    struct Bindings {
        EffectState state;
        ID3D11Buffer* instanceConstants;
    };

    EffectSet effects_;
    std::array<ComPtr<ID3D11DepthStencilState>, 3> depthStates_;
    std::array<ComPtr<ID3D11BlendState>, 3> blendStates_;
    std::array<ComPtr<ID3D11RasterizerState>, 3> rasterizerStates_;
    std::optional<Bindings> bound_;
};

} // namespace kelvane::win
