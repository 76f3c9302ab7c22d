// The bridge to the host's user interface, which shows a Direct3D 9Ex surface while the engine draws with
// Direct3D 11. For each frame, BeginRender has the scene drawn and GetFrame delivers it into that surface.
// Every call requires a RenderLock.
#pragma once

#include "kvnative/interop/sharedrendertarget.h"
#include "kvnative/view/d3ddevice.h"

#include <kelvane/view.h>

namespace kelvane::win {

class iRenderer {
public:
    virtual HRESULT Render(ID3D11RenderTargetView* target, ID3D11DepthStencilView* depthStencil) = 0;

protected:
    ~iRenderer() = default;
};

class CInteropHelper {
public:
    HRESULT CreateDevice(HWND focusWindow);

    // Frames will be drawn on this device, with this many samples per pixel.
    void attach(const Direct3dDevice& gpu, UINT sampleCount);

    HRESULT SetPixelSize(PixelSize size);
    HRESULT SetFrontBufferAvailable(bool available);
    HRESULT BeginRender(iRenderer& renderer);
    HRESULT GetFrame(std::uint32_t& state); // a FrameState

    IDirect3DDevice9Ex* device9() const { return device9_.get(); }

    // Null until GetFrame has made it.
    IDirect3DTexture9* outputTexture() const { return outputTexture_.get(); }

    // The stencil plane of the frame that the host is showing; null while none has been delivered.
    ID3D11ShaderResourceView* frameStencilView() const { return frameDelivered_ ? target_.stencilView() : nullptr; }

private:
    ComPtr<IDirect3D9Ex> d3d9_;
    ComPtr<IDirect3DDevice9Ex> device9_;
    Direct3dDevice gpu_;
    UINT sampleCount_ = 1;

    ComPtr<IDirect3DTexture9> outputTexture_;
    SharedRenderTarget target_;
    bool frontBufferAvailable_ = true;
    bool frameDelivered_ = false;
    // The target could not be made in the size asked for. Asking for that size again tries again, where a size that
    // the target has is otherwise taken as done.
    bool sizeRefused_ = false;
};

} // namespace kelvane::win
