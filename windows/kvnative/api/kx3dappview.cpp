// The application's operation that creates a 3D view.

#include "kvnative/api/kx3dapp.h"

namespace kelvane::win {

HRESULT Kx3DApp::createRenderView(HWND, iRenderView** out)
try {
    if (!out)
        return KV_FAIL(E_POINTER);
    return E_NOTIMPL;
}
KV_GUARD

} // namespace kelvane::win
