// The application's operation that creates a 3D view.

#include "kvnative/api/kx3dapp.h"
#include "kvnative/view/kx3dview.h"

namespace kelvane::win {

HRESULT Kx3DApp::createRenderView(HWND focusWindow, iRenderView** out)
try {
    if (!out)
        return KV_FAIL(E_POINTER);
    ComPtr<Kx3dView> view;
    KV_CHECK(createInstance(view));
    KV_PROPAGATE(view->Create(focusWindow, ViewSettings::parse(configDocument_.child("viewConfig")), baseMesh));
    *out = view.detach();
    return S_OK;
}
KV_GUARD

} // namespace kelvane::win
