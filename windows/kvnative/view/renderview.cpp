/*
 * Connects the host's calls to the interop helper and gives frames their fixed sequence.
 * InitDevice must succeed first, as it fills gpu_ and attaches it to the helper with the sample
 * count that the device can really have. BeginRender hands the view itself to the helper as its
 * iRenderer, and Render then lets the derived class update and draw.
 */
#include "kvnative/view/renderview.h"

#include "kvnative/view/multisampling.h"

namespace kelvane::win {
namespace {

const char* featureLevelText(D3D_FEATURE_LEVEL level)
{
    switch (level) {
    case D3D_FEATURE_LEVEL_11_0: return "11.0";
    case D3D_FEATURE_LEVEL_10_1: return "10.1";
    case D3D_FEATURE_LEVEL_10_0: return "10.0";
    default: return "<not initialized>";
    }
}

} // namespace

CRenderView::~CRenderView()
{
    // Models may keep the device alive for long, and with it whatever is still bound.
    if (gpu_.context) {
        const RenderLock lock;
        // Unbinding drops the context's references, and the flush lets Direct3D carry out
        // destructions that it has put off.
        gpu_.context->ClearState();
        gpu_.context->Flush();
    }
    releaseDirect3dDevice();
}

HRESULT CRenderView::InitDevice(HWND focusWindow, UINT requestedSamples)
{
    KV_CHECK(ensureDirect3dDevice(gpu_));
    KV_CHECK(interop_.CreateDevice(focusWindow));
    // Must come before attach, which needs the reduced count and not the requested one.
    sampleCount_ = checkMultisampling(device(), requestedSamples, adapterDescription_);
    interop_.attach(gpu_, sampleCount_);
    return S_OK;
}

void CRenderView::logViewCreated() const
{
    logInfo("Created the 3D view, Direct3D %s%s%s", featureLevelText(device()->GetFeatureLevel()),
            adapterDescription_.empty() ? "" : ", ", adapterDescription_.c_str());
}

HRESULT CRenderView::SetPixelSize(std::uint32_t width, std::uint32_t height)
try {
    const RenderLock lock;
    KV_CHECK(interop_.SetPixelSize({width, height}));
    // Reached only when the helper has accepted the size, so a failure leaves the old size and
    // projection together.
    pixelSize_ = {width, height};
    updateProjection(pixelSize_);
    return S_OK;
}
// Supplies the handlers of the function's try block.
KV_GUARD

HRESULT CRenderView::SetFrontBufferAvailable(BOOL available)
try {
    const RenderLock lock;
    return interop_.SetFrontBufferAvailable(available);
}
KV_GUARD

HRESULT CRenderView::GetBackBuffer(IDirect3DSurface9** surface)
try {
    const RenderLock lock;
    if (!surface || !interop_.outputTexture())
        return KV_FAIL(E_POINTER);
    // Lent to the host: the texture keeps its surface alive.
    ComPtr<IDirect3DSurface9> level;
    // The reference taken here is dropped on return, so the host gets a pointer without a
    // reference of its own.
    KV_CHECK(interop_.outputTexture()->GetSurfaceLevel(0, level.put()));
    *surface = level.get();
    return S_OK;
}
KV_GUARD

HRESULT CRenderView::BeginRender()
try {
    const RenderLock lock;
    return interop_.BeginRender(*this);
}
KV_GUARD

HRESULT CRenderView::GetFrame(std::uint32_t* state)
try {
    if (!state)
        return KV_FAIL(E_POINTER);
    const RenderLock lock;
    return interop_.GetFrame(*state);
}
KV_GUARD

HRESULT CRenderView::Render(ID3D11RenderTargetView* target, ID3D11DepthStencilView* depthStencil)
{
    // Has to precede beginPass, or the targets it binds would replace those of the frame.
    updateScene();
    beginPass(context(), target, depthStencil, pixelSize_);
    renderScene();
    // A texture can't be a target and a shader input at once, and the model picker reads this
    // stencil plane later.
    context()->OMSetRenderTargets(0, nullptr, nullptr);
    return S_OK;
}

} // namespace kelvane::win
