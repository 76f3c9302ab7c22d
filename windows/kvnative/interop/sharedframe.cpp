/*
 * Brings a picture written by Direct3D 11 into a Direct3D 9Ex texture by one of two routes. Create
 * first tries to open the 9Ex texture on the Direct3D 11 device; where that isn't supported, it
 * makes a separate texture and two staging ones. From then on staging_ decides the route in
 * handOver: wait for the GPU on the shared surface, or copy the pixels through main memory.
 */
#include "kvnative/interop/sharedframe.h"

namespace kelvane::win {

HRESULT createFrameTexture9(IDirect3DDevice9Ex* device9, PixelSize size, ComPtr<IDirect3DTexture9>& texture,
                            HANDLE* shareHandle)
{
    return device9->CreateTexture(size.width, size.height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                  texture.put(), shareHandle);
}

HRESULT SharedFrame::Create(IDirect3DDevice9Ex* device9, ID3D11Device* device, PixelSize size)
{
    // Passing the address of a null handle asks Direct3D 9Ex for a shareable texture. If the
    // handle is still null afterwards, that is treated like E_NOTIMPL.
    HANDLE shareHandle = nullptr;
    KV_PROPAGATE(createFrameTexture9(device9, size, texture9_, &shareHandle));
    const HRESULT opened = shareHandle ? openShared(device, shareHandle) : E_NOTIMPL;
    // Only E_NOTIMPL leads to the detour through main memory; any other failure goes back to the
    // caller.
    return opened == E_NOTIMPL ? createCarriers(device9, device, size) : opened;
}

HRESULT SharedFrame::handOver(IDirect3DDevice9Ex* device9, ID3D11DeviceContext* context)
{
    return staging_ ? carryOver(device9, context) : waitForGpu(context);
}

HRESULT SharedFrame::openShared(ID3D11Device* device, HANDLE shareHandle)
{
    KV_PROPAGATE(device->OpenSharedResource(shareHandle, IID_ID3D11Texture2D, texture_.putVoid()));
    const D3D11_QUERY_DESC event{.Query = D3D11_QUERY_EVENT};
    return device->CreateQuery(&event, finished_.put());
}

HRESULT SharedFrame::createCarriers(IDirect3DDevice9Ex* device9, ID3D11Device* device, PixelSize size)
{
    const auto target = textureDesc(size, kFrameFormat, D3D11_BIND_RENDER_TARGET);
    KV_PROPAGATE(device->CreateTexture2D(&target, nullptr, texture_.put()));
    const auto staging = stagingDesc(size, kFrameFormat);
    KV_PROPAGATE(device->CreateTexture2D(&staging, nullptr, staging_.put()));
    // UpdateTexture requires its source in system memory and its destination in the default pool,
    // hence the pool here.
    return device9->CreateTexture(size.width, size.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, staging9_.put(),
                                  nullptr);
}

// Nothing orders the work of two devices on a surface they share: without this, the host could get the frame before.
HRESULT SharedFrame::waitForGpu(ID3D11DeviceContext* context)
{
    context->End(finished_.get());
    HRESULT result;
    // S_FALSE means that the GPU hasn't reached the query yet. With no flags, GetData also flushes
    // the queued commands, without which the wait might not end. An error, such as a removed
    // device, ends the loop and is returned.
    while ((result = context->GetData(finished_.get(), nullptr, 0, 0)) == S_FALSE)
        SwitchToThread();
    return result;
}

HRESULT SharedFrame::carryOver(IDirect3DDevice9Ex* device9, ID3D11DeviceContext* context)
{
    D3DLOCKED_RECT locked;
    KV_PROPAGATE(staging9_->LockRect(0, &locked, nullptr, 0));
    // The result is kept rather than returned at once, so that the texture is unlocked after a
    // failed read too. Rows lie locked.Pitch bytes apart, which can be more than four times the
    // width.
    const HRESULT read =
        readTexture(context, texture_.get(), staging_.get(), sizeof(D3DCOLOR), locked.pBits, locked.Pitch);
    staging9_->UnlockRect(0);
    KV_PROPAGATE(read);
    // Copies only the regions marked as changed; the lock above, on the whole surface and without
    // flags, has marked all of it.
    return device9->UpdateTexture(staging9_.get(), texture9_.get());
}

} // namespace kelvane::win
