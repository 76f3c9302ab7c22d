// The application's operations that load models.

#include "kvnative/api/kx3dapp.h"

namespace kelvane::win {

HRESULT Kx3DApp::loadBaseModel(iReadStream* stl)
try {
    if (!stl)
        return KV_FAIL(E_POINTER);
    return E_NOTIMPL;
}
KV_GUARD

HRESULT Kx3DApp::loadModel(const wchar_t* path, std::uint8_t, ProgressCallback, iModel** out)
try {
    if (!path || !out)
        return KV_FAIL(E_POINTER);
    return E_NOTIMPL;
}
KV_GUARD

HRESULT Kx3DApp::loadRawModel(iReadStream* stream, const wchar_t* name, ProgressCallback, iModel** out)
try {
    if (!stream || !name || !out)
        return KV_FAIL(E_POINTER);
    return E_NOTIMPL;
}
KV_GUARD

} // namespace kelvane::win
