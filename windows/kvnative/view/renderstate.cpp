/*
 * Builds one state object for each value of the three mode enums and binds them by using the value
 * as an index. applyEffect compares the wanted state with bound_, its memory of the last draw, and
 * calls the context only for the differences. That memory holds only while nobody else changes
 * these bindings, hence forgetBindings before a pass.
 */
#include "kvnative/view/renderstate.h"

#include "kvnative/view/fx2/shaderparams.h"
#include "kvnative/view/gpuresources.h"

namespace kelvane::win {
namespace {

D3D11_DEPTH_STENCIL_DESC describe(DepthMode mode)
{
    auto desc = depthStencilDesc(mode == DepthMode::Always ? D3D11_COMPARISON_ALWAYS : D3D11_COMPARISON_LESS);
    if (mode == DepthMode::TestAndStamp) {
        desc.StencilEnable = TRUE;
        // Both faces stamp, since the insides of supports are drawn by their back faces.
        desc.FrontFace.StencilPassOp = desc.BackFace.StencilPassOp = D3D11_STENCIL_OP_REPLACE;
    }
    return desc;
}

// A source that is premultiplied needs no further factor: 0.5 at alpha 0.5 over a white 1 gives
// 0.5 + 0.5 * 1 = 1. For the alpha over an opaque pixel, Premultiplied leaves 0.5 in the target,
// while PremultipliedAlpha leaves 0.5 + 0.5 * 1 = 1.
D3D11_BLEND_DESC describe(BlendMode mode)
{
    D3D11_BLEND_DESC desc{};
    desc.RenderTarget[0] = {
        .BlendEnable = mode != BlendMode::Opaque,
        .SrcBlend = D3D11_BLEND_ONE,
        .DestBlend = mode == BlendMode::Opaque ? D3D11_BLEND_ZERO : D3D11_BLEND_INV_SRC_ALPHA,
        .BlendOp = D3D11_BLEND_OP_ADD,
        .SrcBlendAlpha = D3D11_BLEND_ONE,
        .DestBlendAlpha = mode == BlendMode::PremultipliedAlpha ? D3D11_BLEND_INV_SRC_ALPHA : D3D11_BLEND_ZERO,
        .BlendOpAlpha = D3D11_BLEND_OP_ADD,
        .RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL,
    };
    return desc;
}

D3D11_RASTERIZER_DESC describe(RasterizerMode mode, bool multisampled)
{
    auto desc = rasterizerDesc(mode == RasterizerMode::BackFaces ? D3D11_CULL_FRONT : D3D11_CULL_BACK);
    // A positive bias moves the drawn depth away from the eye, so that surfaces in the same plane
    // win against it.
    desc.DepthBias = mode == RasterizerMode::FrontFacesBiased ? 11 : 0;
    desc.MultisampleEnable = desc.AntialiasedLineEnable = multisampled;
    return desc;
}

} // namespace

HRESULT RenderState::Create(ID3D11Device* device, bool multisampled)
{
    KV_CHECK(effects_.Create(device, multisampled));
    // The array sizes must cover every enum value, and the values must stay consecutive from 0.
    for (std::size_t mode = 0; mode < depthStates_.size(); ++mode) {
        const auto desc = describe(DepthMode(mode));
        KV_CHECK(device->CreateDepthStencilState(&desc, depthStates_[mode].put()));
    }
    for (std::size_t mode = 0; mode < blendStates_.size(); ++mode) {
        const auto desc = describe(BlendMode(mode));
        KV_CHECK(device->CreateBlendState(&desc, blendStates_[mode].put()));
    }
    for (std::size_t mode = 0; mode < rasterizerStates_.size(); ++mode) {
        const auto desc = describe(RasterizerMode(mode), multisampled);
        KV_CHECK(device->CreateRasterizerState(&desc, rasterizerStates_[mode].put()));
    }
    return S_OK;
}

void RenderState::applyEffect(ID3D11DeviceContext* context, ID3D11Buffer* instanceConstants, const EffectState& state)
{
    // With nothing remembered every field differs, so the first draw of a pass sets everything.
    const auto differs = [&](auto field) { return !bound_ || bound_->state.*field != state.*field; };

    if (differs(&EffectState::effect))
        effects_.getEffect(state.effect).bind(context);
    if (!bound_ || bound_->instanceConstants != instanceConstants)
        context->VSSetConstantBuffers(InstanceParams::kSlot, 1, &instanceConstants);
    if (differs(&EffectState::blend))
        context->OMSetBlendState(blendStates_[std::size_t(state.blend)].get(), nullptr, D3D11_DEFAULT_SAMPLE_MASK);
    // The reference is part of the same call as the depth state. Two models in a row with ids 3
    // and 4 need just this call and the one for their constants.
    if (differs(&EffectState::depth) || differs(&EffectState::stencilReference))
        context->OMSetDepthStencilState(depthStates_[std::size_t(state.depth)].get(), state.stencilReference);
    if (differs(&EffectState::rasterizer))
        context->RSSetState(rasterizerStates_[std::size_t(state.rasterizer)].get());
    bound_ = {state, instanceConstants};
}

} // namespace kelvane::win
