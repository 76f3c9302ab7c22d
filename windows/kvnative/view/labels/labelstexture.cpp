/*
 * Turns a greyscale image from the host into a mipmapped texture, with the sampler and colour
 * buffer to draw it. loadLabelsTexture decodes the image first and touches the device only if that
 * succeeds. The first failure ends the sequence and is returned.
 */
#include "kvnative/view/labels/labelstexture.h"

#include "kvcore/config/environment.h"
#include "kvcore/image/pngcodec.h"
#include "kvnative/api/hostlog.h"
#include "kvnative/utils/streamwrappers.h"

namespace kelvane::win {
namespace {

constexpr char kLogName[] = "Load";

HRESULT loadImage(const char* name, Image8& image)
{
    ComPtr<iReadStream> resource;
    KV_CHECK_AS(kLogName, openHostResource(name, resource));
    CReadStreamWrapper stream(resource.get());
    KV_CHECK_AS(kLogName, loadGrayscale(image, stream));
    return S_OK;
}

HRESULT uploadWithMips(ID3D11Device* device, ID3D11DeviceContext* context, const Image8& image,
                       ComPtr<ID3D11ShaderResourceView>& view)
{
    const PixelSize size{UINT(image.width()), UINT(image.height())};
    // Generating mips on the GPU requires both bind flags, as the smaller levels are rendered from
    // the larger ones.
    D3D11_TEXTURE2D_DESC desc =
        textureDesc(size, DXGI_FORMAT_R8_UNORM, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
    // Zero asks for the full chain down to 1 x 1. Initial data would have to cover every level, so
    // the texture is created empty and only level 0 is filled below.
    desc.MipLevels = 0;
    desc.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS;

    ComPtr<ID3D11Texture2D> texture;
    KV_CHECK_AS(kLogName, device->CreateTexture2D(&desc, nullptr, texture.put()));
    KV_CHECK_AS(kLogName, device->CreateShaderResourceView(texture.get(), nullptr, view.put()));
    // One byte per pixel makes the row pitch equal to the width, so the image's rows must lie
    // without padding. GenerateMips has to follow, since it reads this level.
    context->UpdateSubresource(texture.get(), 0, nullptr, image.pixels().data(), size.width, size.width * size.height);
    context->GenerateMips(view.get());
    return S_OK;
}

} // namespace

HRESULT loadLabelsTexture(TintedTexture& labels, ID3D11Device* device, ID3D11DeviceContext* context, const char* name)
{
    Image8 image;
    KV_PROPAGATE(loadImage(name, image));
    KV_PROPAGATE(uploadWithMips(device, context, image, labels.view));

    const D3D11_SAMPLER_DESC sampler =
        samplerDesc(D3D11_FILTER_ANISOTROPIC, D3D11_TEXTURE_ADDRESS_CLAMP, {}, environment().colors.gridA);
    // Making these two is part of the renderer's creation, whose line names their failure.
    KV_PROPAGATE(device->CreateSamplerState(&sampler, labels.sampler.put()));
    return labels.color.Create(device);
}

} // namespace kelvane::win
