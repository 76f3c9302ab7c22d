/*
 * Pairs a texture that the GPU draws into with a staging twin of the same size and format, because
 * the CPU can't map the first one directly. Reading copies from one to the other, so both must
 * come from the same Create.
 */
#include "kvnative/view/picking/pickerrt.h"

namespace kelvane::win {

HRESULT PickerRenderTarget::Create(ID3D11Device* device, DXGI_FORMAT format)
{
    const D3D11_TEXTURE2D_DESC target = textureDesc(kSize, format, D3D11_BIND_RENDER_TARGET);
    const D3D11_TEXTURE2D_DESC staging = stagingDesc(kSize, format);
    KV_CHECK(device->CreateTexture2D(&target, nullptr, texture_.put()));
    KV_CHECK(device->CreateTexture2D(&staging, nullptr, staging_.put()));
    KV_CHECK(device->CreateRenderTargetView(texture_.get(), nullptr, view_.put()));
    return S_OK;
}

void PickerRenderTarget::bind(ID3D11DeviceContext* context, ID3D11DepthStencilView* depth) const
{
    context->OMSetRenderTargets(1, view_.address(), depth);
    // A null state turns blending off, which would otherwise mix ids into meaningless values.
    context->OMSetBlendState(nullptr, nullptr, D3D11_DEFAULT_SAMPLE_MASK);
}

HRESULT PickerRenderTarget::Get(ID3D11DeviceContext* context, void* texel, std::size_t texelBytes) const
{
    KV_CHECK(readTexture(context, texture_.get(), staging_.get(), texelBytes, texel, texelBytes));
    return S_OK;
}

} // namespace kelvane::win
