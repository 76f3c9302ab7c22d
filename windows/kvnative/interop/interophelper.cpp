/*
 * Runs a Direct3D 9Ex device beside the engine's Direct3D 11 one and brings each frame across.
 * CreateDevice and attach come first, since SetPixelSize needs both devices and the sample count
 * to make the target. A frame is then BeginRender followed by GetFrame; while the front buffer is
 * away, both skip it with S_FALSE. Both clear frameDelivered_ on entry and only a completed
 * GetFrame sets it, so frameStencilView() gives nothing for a frame still in progress.
 */
#include "kvnative/interop/interophelper.h"

namespace kelvane::win {

HRESULT CInteropHelper::CreateDevice(HWND focusWindow)
{
    KV_CHECK(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d9_.put()));
    // For a windowed device, the unknown format stands for that of the display, and the size left
    // at zero for that of the window.
    D3DPRESENT_PARAMETERS presentation{.BackBufferFormat = D3DFMT_UNKNOWN,
                                       .SwapEffect = D3DSWAPEFFECT_DISCARD,
                                       .Windowed = TRUE,
                                       .PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE};
    // Without D3DCREATE_FPU_PRESERVE, Direct3D 9 may switch the calling thread's floating-point
    // unit to single precision.
    constexpr DWORD kBehaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE;
    KV_CHECK(d3d9_->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, focusWindow, kBehaviour, &presentation, nullptr,
                                   device9_.put()));
    return S_OK;
}

void CInteropHelper::attach(const Direct3dDevice& gpu, UINT sampleCount)
{
    gpu_ = gpu;
    sampleCount_ = sampleCount;
}

HRESULT CInteropHelper::SetPixelSize(PixelSize size)
{
    if (size == target_.size() && !sizeRefused_)
        return S_OK;
    // Dropping the output texture makes the next GetFrame create one of the new size. A retry at
    // the same size skips this and keeps the target.
    if (size != target_.size()) {
        outputTexture_.reset();
        frameDelivered_ = false;
        target_ = SharedRenderTarget(size, sampleCount_);
    }
    sizeRefused_ = false;

    // Not passed on as a failure: the target already remembers its new size, and a later
    // SetFrontBufferAvailable(true) makes its textures.
    if (const HRESULT state = device9_->CheckDeviceState(nullptr); failed(state)) {
        logWarning("SetPixelSize() failed 'coz CheckDeviceState said %s", kStatusDescriber(state).c_str());
        return S_OK;
    }
    // Set before the attempt because KV_CHECK leaves the method on failure; only success gets as
    // far as clearing it.
    sizeRefused_ = true;
    KV_CHECK(target_.SetFrontBufferAvailable(device9_.get(), gpu_.device.get(), true));
    sizeRefused_ = false;
    return S_OK;
}

HRESULT CInteropHelper::SetFrontBufferAvailable(bool available)
{
    frameDelivered_ = false;
    frontBufferAvailable_ = available;
    logInfo("CInteropHelper::SetFrontBufferAvailable ( %s )", available ? "true" : "false");
    if (!available)
        outputTexture_.reset();
    KV_CHECK(target_.SetFrontBufferAvailable(device9_.get(), gpu_.device.get(), available));
    return S_OK;
}

HRESULT CInteropHelper::BeginRender(iRenderer& renderer)
{
    frameDelivered_ = false;
    if (!frontBufferAvailable_)
        return S_FALSE;
    if (!target_.canRender())
        return KV_FAIL(E_POINTER);
    KV_CHECK(renderer.Render(target_.renderTargetView(), target_.depthStencilView()));
    return S_OK;
}

HRESULT CInteropHelper::GetFrame(std::uint32_t& state)
{
    frameDelivered_ = false;
    if (!frontBufferAvailable_) {
        state = kFrameSkipped;
        return S_FALSE;
    }

    state = kFrameDelivered;
    // The texture is missing on the first frame and after a change of size or a loss of the front
    // buffer. The state then tells the host that it has a new surface to show.
    if (!outputTexture_) {
        KV_CHECK(createFrameTexture9(device9_.get(), target_.size(), outputTexture_));
        state = kFrameNewSurface;
    }
    KV_CHECK(target_.GetFrame(device9_.get(), gpu_.context.get(), outputTexture_.get()));
    frameDelivered_ = true;
    return S_OK;
}

} // namespace kelvane::win
