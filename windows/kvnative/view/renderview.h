// The part of the 3D view that the host's image surface drives: its size and its frames. What is drawn is left to the
// derived class. Each of these methods holds the RenderLock from start to end, so frames may come from any thread.
#pragma once

#include "kvnative/interop/interophelper.h"
#include "kvnative/utils/comroot.h"

#include <string>

namespace kelvane::win {

class CRenderView : public CComRoot<iRenderView>, iRenderer {
public:
    HRESULT KELVANE_CALL SetPixelSize(std::uint32_t width, std::uint32_t height) final;
    HRESULT KELVANE_CALL SetFrontBufferAvailable(BOOL available) final;
    HRESULT KELVANE_CALL GetBackBuffer(IDirect3DSurface9** surface) final;
    HRESULT KELVANE_CALL BeginRender() final;
    HRESULT KELVANE_CALL GetFrame(std::uint32_t* state) final;

protected:
    // Gives up the device of the process, so that the next view starts with a new one.
    ~CRenderView() override;

    // The view gets as many of the requested samples per pixel as the GPU can manage.
    HRESULT InitDevice(HWND focusWindow, UINT requestedSamples);
    void logViewCreated() const;

    // These stay as InitDevice left them.
    const Direct3dDevice& gpu() const { return gpu_; }
    ID3D11Device* device() const { return gpu_.device.get(); }
    ID3D11DeviceContext* context() const { return gpu_.context.get(); }
    IDirect3DDevice9Ex* device9() const { return interop_.device9(); }
    bool multisampled() const { return sampleCount_ > 1; }

    // Requires the RenderLock.
    ID3D11ShaderResourceView* frameStencilView() const { return interop_.frameStencilView(); }

private:
    // Called before the frame's targets and viewport are bound; it may bind others.
    virtual void updateScene() = 0;
    // Called with the targets bound and cleared.
    virtual void renderScene() = 0;
    virtual void updateProjection(PixelSize size) = 0;

    HRESULT Render(ID3D11RenderTargetView* target, ID3D11DepthStencilView* depthStencil) final;

    Direct3dDevice gpu_;
    CInteropHelper interop_;
    UINT sampleCount_ = 1;
    PixelSize pixelSize_;
    std::string adapterDescription_;
};

} // namespace kelvane::win
