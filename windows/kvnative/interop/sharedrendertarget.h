// The colour and depth-stencil targets that the scene is drawn into, and the way from them to a Direct3D 9Ex texture.
#pragma once

#include "kvnative/interop/sharedframe.h"

#include <optional>

namespace kelvane::win {

class SharedRenderTarget {
public:
    // Holds no textures until the front buffer is made available.
    explicit SharedRenderTarget(PixelSize size = {}, UINT sampleCount = 1) : size_(size), sampleCount_(sampleCount) {}

    // Only the shared frame comes and goes with the front buffer; the targets stay once they are made.
    HRESULT SetFrontBufferAvailable(IDirect3DDevice9Ex* device9, ID3D11Device* device, bool available);

    // Resolves or copies the colour target into `output`, a render target of the same size.
    HRESULT GetFrame(IDirect3DDevice9Ex* device9, ID3D11DeviceContext* context, IDirect3DTexture9* output);

    PixelSize size() const { return size_; }
    bool hasTargets() const { return bool(renderTargetView_); }
    bool canRender() const { return hasTargets() && frame_; }

    ID3D11RenderTargetView* renderTargetView() const { return renderTargetView_.get(); }
    ID3D11DepthStencilView* depthStencilView() const { return depthStencilView_.get(); }
    ID3D11ShaderResourceView* stencilView() const { return stencilView_.get(); }

private:
    HRESULT RecreateRenderTarget(ID3D11Device* device);

    PixelSize size_;
    UINT sampleCount_;
    std::optional<SharedFrame> frame_;
    ComPtr<ID3D11Texture2D> colorTexture_;
    ComPtr<ID3D11RenderTargetView> renderTargetView_;
    ComPtr<ID3D11DepthStencilView> depthStencilView_;
    ComPtr<ID3D11ShaderResourceView> stencilView_;
};

} // namespace kelvane::win
