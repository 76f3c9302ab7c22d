// The application's operations that load models.

#include "kvcore/utils/scopedtimer.h"
#include "kvnative/api/kx3dapp.h"
#include "kvnative/model/model.h"
#include "kvnative/utils/streamwrappers.h"

namespace kelvane::win {

HRESULT Kx3DApp::loadBaseModel(iReadStream* stl)
try {
    if (!stl)
        return KV_FAIL(E_POINTER);
    const ScopedTimer timer("Loading base platform model");
    CReadStreamWrapper wrapper(stl);
    // Qualified because the override hides the base's function of the same name, which takes the
    // wrapped stream.
    return TheApp::loadBaseModel(wrapper);
}
KV_GUARD

HRESULT Kx3DApp::loadModel(const wchar_t* path, std::uint8_t options, ProgressCallback progress, iModel** out)
try {
    if (!path || !out)
        return KV_FAIL(E_POINTER);
    const ScopedTimer timer("Loading a model");
    // Owns the model until detach. If loading fails or throws, the model is released and *out is
    // left as it was; on success its reference passes to the caller, who must release it.
    ComPtr<CModel> model;
    KV_CHECK(createInstance(model));
    KV_PROPAGATE(model->Load(path, options, progress));
    *out = model.detach();
    return S_OK;
}
KV_GUARD

HRESULT Kx3DApp::loadRawModel(iReadStream* stream, const wchar_t* name, ProgressCallback progress, iModel** out)
try {
    if (!stream || !name || !out)
        return KV_FAIL(E_POINTER);
    const ScopedTimer timer("Loading a model");
    ComPtr<CModel> model;
    KV_CHECK(createInstance(model));
    // The data comes from the stream, yet a name is still required. Ownership works as in
    // loadModel: *out is written only once loading has succeeded.
    KV_PROPAGATE(model->loadRaw(stream, name, progress));
    *out = model.detach();
    return S_OK;
}
KV_GUARD

} // namespace kelvane::win
