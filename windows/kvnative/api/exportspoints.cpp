// The exports that edit a support-points file.

#include "kvnative/utils/streamwrappers.h"

#include <kelvane/exports.h>

namespace kelvane::win {

extern "C" HRESULT KELVANE_CALL filterSupportPoints(iReadStream* in, iWriteStream* out, std::uint32_t,
                                                    std::uint32_t* written)
try {
    if (!in || !out || !written)
        return KV_FAIL(E_POINTER);
    return E_NOTIMPL;
}
KV_GUARD

extern "C" HRESULT KELVANE_CALL deleteModelsSupportPoints(iReadStream* in, iWriteStream* out, std::uint32_t,
                                                          std::uint32_t* written)
try {
    if (!in || !out || !written)
        return KV_FAIL(E_POINTER);
    return E_NOTIMPL;
}
KV_GUARD

extern "C" HRESULT KELVANE_CALL cloneModelsSupportPoints(iReadStream* in, iWriteStream* out, std::uint32_t,
                                                         std::uint32_t, std::uint32_t* written, std::uint32_t* cloned)
try {
    if (!in || !out || !written || !cloned)
        return KV_FAIL(E_POINTER);
    return E_NOTIMPL;
}
KV_GUARD

} // namespace kelvane::win
