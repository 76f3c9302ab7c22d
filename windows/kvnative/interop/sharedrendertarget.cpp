/*
 * Owns the targets for the scene and the shared frame that carries the picture to Direct3D 9Ex.
 * SetFrontBufferAvailable makes the frame anew each time but the targets only once. GetFrame moves
 * the picture from the colour target to the shared frame, hands it over to the other device and
 * copies it into the host's texture. No method changes the size or the sample count, so a
 * different size takes a new object.
 */
#include "kvnative/interop/sharedrendertarget.h"

namespace kelvane::win {

HRESULT SharedRenderTarget::SetFrontBufferAvailable(IDirect3DDevice9Ex* device9, ID3D11Device* device, bool available)
{
    // Frees the old frame before a new one is made, and leaves canRender() false if anything below
    // fails.
    frame_.reset();
    if (!available)
        return S_OK;
    // No size has been set yet, so there is nothing to make. S_FALSE counts as success, here and
    // below, where it means that the targets already existed.
    if (size_ == PixelSize{})
        return S_FALSE;

    // Built aside and moved in once complete, so frame_ never holds a half-made one.
    SharedFrame frame;
    KV_CHECK(frame.Create(device9, device, size_));
    frame_ = std::move(frame);
    return hasTargets() ? S_FALSE : RecreateRenderTarget(device);
}

HRESULT SharedRenderTarget::RecreateRenderTarget(ID3D11Device* device)
{
    const bool multisampled = sampleCount_ > 1;

    // Typeless, because the model picker reads the stencil plane as a texture.
    const auto depthDesc = textureDesc(size_, DXGI_FORMAT_R24G8_TYPELESS,
                                       D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE, sampleCount_);
    ComPtr<ID3D11Texture2D> depthTexture;
    KV_PROPAGATE(device->CreateTexture2D(&depthDesc, nullptr, depthTexture.put()));

    const D3D11_DEPTH_STENCIL_VIEW_DESC depthView{
        .Format = DXGI_FORMAT_D24_UNORM_S8_UINT,
        .ViewDimension = multisampled ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D,
    };
    KV_CHECK(device->CreateDepthStencilView(depthTexture.get(), &depthView, depthStencilView_.put()));

    // Exposes only the stencil bits, in the green channel. The Texture2D part is not used for a
    // multisampled view.
    const D3D11_SHADER_RESOURCE_VIEW_DESC stencilView{
        .Format = DXGI_FORMAT_X24_TYPELESS_G8_UINT,
        .ViewDimension = multisampled ? D3D11_SRV_DIMENSION_TEXTURE2DMS : D3D11_SRV_DIMENSION_TEXTURE2D,
        .Texture2D = {.MipLevels = 1},
    };
    KV_CHECK(device->CreateShaderResourceView(depthTexture.get(), &stencilView, stencilView_.put()));

    const auto colorDesc = textureDesc(size_, kFrameFormat, D3D11_BIND_RENDER_TARGET, sampleCount_);
    KV_CHECK(device->CreateTexture2D(&colorDesc, nullptr, colorTexture_.put()));
    // hasTargets() looks at this view, the last one made. An attempt that fails earlier therefore
    // counts as having no targets, and the next one makes them all again.
    KV_CHECK(device->CreateRenderTargetView(colorTexture_.get(), nullptr, renderTargetView_.put()));
    return S_OK;
}

HRESULT SharedRenderTarget::GetFrame(IDirect3DDevice9Ex* device9, ID3D11DeviceContext* context,
                                     IDirect3DTexture9* output)
{
    if (!canRender())
        return E_POINTER;

    // A resolve needs a multisampled source, and a plain copy needs equal sample counts. The
    // shared frame has one sample per pixel, so each case takes its own call.
    if (sampleCount_ > 1)
        context->ResolveSubresource(frame_->texture(), 0, colorTexture_.get(), 0, kFrameFormat);
    else
        context->CopyResource(frame_->texture(), colorTexture_.get());
    // Has to come before the copy below, which could otherwise read the shared texture before
    // Direct3D 11 has finished writing it.
    KV_CHECK(frame_->handOver(device9, context));

    ComPtr<IDirect3DSurface9> source, destination;
    KV_CHECK(frame_->texture9()->GetSurfaceLevel(0, source.put()));
    KV_CHECK(output->GetSurfaceLevel(0, destination.put()));
    // The host gets a copy, so its texture is never the one that Direct3D 11 writes. Both surfaces
    // have the same size, so no filter is needed.
    KV_CHECK(device9->StretchRect(source.get(), nullptr, destination.get(), nullptr, D3DTEXF_NONE));
    return S_OK;
}

} // namespace kelvane::win
