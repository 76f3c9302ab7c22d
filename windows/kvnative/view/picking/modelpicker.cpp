/*
 * Copies one stencil value of the frame into a texel of its own and collects it a call later.
 * doPicking first reads back what the pending draw left in the target, and only then lets
 * startRead draw over it. pending_ ties the two calls together, holding the position that the
 * texel in the target belongs to.
 */
#include "kvnative/view/picking/modelpicker.h"

namespace kelvane::win {
namespace {

// The shader writes stencil / 255, which the format stores as the stencil byte twice over.
struct StencilTexel {
    static constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_R16G16B16A16_UNORM;

    std::uint16_t x, y, stencil, unused;
};

} // namespace

HRESULT CModelPicker::Create(ID3D11Device* device, const EffectSet& effects)
{
    effect_ = effects.getEffect(EffectId::ReadStencil);
    KV_CHECK(target_.Create(device, StencilTexel::kFormat));
    KV_CHECK(input_.Create(device));
    created_ = true;
    return S_OK;
}

HRESULT CModelPicker::doPicking(ID3D11DeviceContext* context, ID3D11ShaderResourceView* stencil, Int2 position,
                                std::optional<Pick>& previous)
{
    if (position.x < 0 || position.y < 0) {
        // Otherwise the next valid position would report the place where the mouse left.
        pending_.reset();
        return S_FALSE;
    }
    if (!created_ || !stencil)
        return S_FALSE;

    if (pending_) {
        StencilTexel texel;
        // On failure pending_ is kept and nothing new is drawn, so the next call tries the same
        // texel again.
        KV_CHECK(target_.Get(context, &texel, sizeof texel));
        // A stencil of 5 is stored as 5 * 257 = 0x0505, and the shift brings back 5.
        previous = Pick{*pending_, std::uint8_t(texel.stencil >> 8)};
    }
    startRead(context, stencil, position);
    return S_OK;
}

void CModelPicker::startRead(ID3D11DeviceContext* context, ID3D11ShaderResourceView* stencil, Int2 position)
{
    input_.update(context, {position, {}});
    target_.bind(context, nullptr);
    setViewport(context, PickerRenderTarget::kSize);
    context->RSSetState(nullptr);
    effect_.bind(context);
    context->PSSetConstantBuffers(ReadDepthInput::kSlot, 1, input_.address());
    context->PSSetShaderResources(0, 1, &stencil);
    drawWithoutBuffers(context, 3);

    // The next frame draws into the stencil plane again.
    ID3D11ShaderResourceView* const none = nullptr;
    context->PSSetShaderResources(0, 1, &none);
    context->OMSetRenderTargets(0, nullptr, nullptr);
    pending_ = position;
}

} // namespace kelvane::win
