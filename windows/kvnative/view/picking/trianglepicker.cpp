/*
 * Draws one model through a viewport shifted so that a single pixel of the frame falls on a 1x1
 * target, then reads that texel back. begin clears the target and sets the states, pick adds the
 * model's constants and mesh, and the mesh id in the texel tells whether the model was hit.
 */
#include "kvnative/view/picking/trianglepicker.h"

namespace kelvane::win {
namespace {

// Both are 0 where nothing was drawn.
struct TriangleTexel {
    static constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_R32G32_UINT;

    std::uint32_t meshId, trianglePlusOne;
};

// Model ids are bytes, so mesh ids run from 256 to 511 and can't equal the 0 of a cleared target.
constexpr std::uint32_t kFirstMeshId = 256;
constexpr INT kDepthBias = 12;

} // namespace

HRESULT TrianglePicker::Create(ID3D11Device* device, const EffectSet& effects)
{
    effect_ = effects.getEffect(EffectId::PickTriangle);
    KV_CHECK(target_.Create(device, TriangleTexel::kFormat));
    KV_CHECK(meshId_.Create(device));

    const D3D11_TEXTURE2D_DESC depth =
        textureDesc(PickerRenderTarget::kSize, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_BIND_DEPTH_STENCIL);
    const D3D11_DEPTH_STENCIL_DESC depthState = depthStencilDesc();
    ComPtr<ID3D11Texture2D> depthTexture;
    KV_CHECK(device->CreateTexture2D(&depth, nullptr, depthTexture.put()));
    // The view holds its own reference to the texture, so the local pointer may go.
    KV_CHECK(device->CreateDepthStencilView(depthTexture.get(), nullptr, depth_.put()));
    KV_CHECK(device->CreateDepthStencilState(&depthState, depthState_.put()));

    D3D11_RASTERIZER_DESC rasterizer = rasterizerDesc(D3D11_CULL_BACK);
    rasterizer.DepthBias = kDepthBias;
    rasterizer.DepthClipEnable = TRUE;
    KV_CHECK(device->CreateRasterizerState(&rasterizer, rasterizerState_.put()));
    return S_OK;
}

HRESULT TrianglePicker::pick(ID3D11DeviceContext* context, const Subject& model, PixelSize frame, Int2 position,
                             std::optional<std::uint32_t>& triangle)
{
    const std::uint32_t meshId = kFirstMeshId + model.modelId;
    begin(context, frame, position);
    meshId_.update(context, {meshId});
    context->VSSetConstantBuffers(InstanceParams::kSlot, 1, &model.constants);
    context->PSSetConstantBuffers(MeshIdCbuffer::kSlot, 1, meshId_.address());
    model.mesh.draw(context);
    context->OMSetRenderTargets(0, nullptr, nullptr);

    TriangleTexel texel;
    KV_CHECK_AS("End", target_.read(context, texel));
    // Model 3 is drawn as 259; a texel of {259, 8} means triangle 7. A cleared texel fails the
    // comparison, so 0 - 1 is never taken as an index. When the read fails, triangle keeps its old
    // value.
    triangle = texel.meshId == meshId ? std::optional(texel.trianglePlusOne - 1) : std::nullopt;
    return S_OK;
}

// For position (300, 200) the viewport starts at (-300, -200) and keeps the size of the frame,
// which brings that pixel to (0, 0) with the same projection as in the frame. Colour and depth are
// cleared on each pick, or an earlier model could still win the test.
void TrianglePicker::begin(ID3D11DeviceContext* context, PixelSize frame, Int2 position) const
{
    constexpr float kNothing[4] = {};
    context->ClearRenderTargetView(target_.view(), kNothing);
    context->ClearDepthStencilView(depth_.get(), D3D11_CLEAR_DEPTH, 1, 0);
    target_.bind(context, depth_.get());
    context->OMSetDepthStencilState(depthState_.get(), 0);
    context->RSSetState(rasterizerState_.get());
    effect_.bind(context);
    // The whole frame, shifted so that the wanted pixel falls on the target.
    setViewport(context, frame, -position.as<float>());
}

} // namespace kelvane::win
