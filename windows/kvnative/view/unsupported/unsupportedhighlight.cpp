#include "kvnative/view/unsupported/unsupportedhighlight.h"

#include "kvnative/view/fx2/shaderparams.h"

namespace kelvane::win {
namespace {

constexpr UINT kLayerTableSlot = 1; // the slices follow it
constexpr UINT kSamplerSlot = 2;

} // namespace

HRESULT UnsupportedHighlight::CreateEmpty(ID3D11Device* device)
{
    *this = {};
    // The shader takes a layer beyond the table for one without a slice, so one entry serves any build height.
    constexpr float kTable[] = {kNoSlice};
    KV_CHECK(createTexture1(device, kTable));
    return S_OK;
}

void UnsupportedHighlight::bind(ID3D11DeviceContext* context) const
{
    ID3D11ShaderResourceView* const views[] = {layerTable_.get(), slices_.get()};
    context->PSSetShaderResources(kLayerTableSlot, std::size(views), views);
    context->PSSetSamplers(kSamplerSlot, 1, sampler_.address());
    context->PSSetConstantBuffers(DistortionParams::kSlot, 1, distortion_.address());
}

HRESULT UnsupportedHighlight::createTexture1(ID3D11Device* device, std::span<const float> sliceOfLayer)
{
    const D3D11_TEXTURE1D_DESC desc{.Width = UINT(sliceOfLayer.size()),
                                    .MipLevels = 1,
                                    .ArraySize = 1,
                                    .Format = DXGI_FORMAT_R32_FLOAT,
                                    .Usage = D3D11_USAGE_DEFAULT,
                                    .BindFlags = D3D11_BIND_SHADER_RESOURCE};
    const D3D11_SUBRESOURCE_DATA data{.pSysMem = sliceOfLayer.data()};
    ComPtr<ID3D11Texture1D> texture;
    KV_CHECK(device->CreateTexture1D(&desc, &data, texture.put()));
    KV_CHECK(device->CreateShaderResourceView(texture.get(), nullptr, layerTable_.put()));
    return S_OK;
}

} // namespace kelvane::win
