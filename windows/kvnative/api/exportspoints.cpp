// The exports that edit a support-points file.

#include "kvcore/supports/file/editpoints.h"
#include "kvnative/utils/streamwrappers.h"

#include <kelvane/exports.h>

namespace kelvane::win {
namespace {

// The common part of the exports below: checks the pointers, wraps the host's streams and runs the
// edit on them. *written is a flag, 1 on success and 0 otherwise, not a count. It is cleared
// before the edit, so it also reads 0 if the edit throws. logName is handed in because __func__
// would name this helper here instead of the export.
template <class Edit>
HRESULT editPoints(const char* logName, iReadStream* in, iWriteStream* out, std::uint32_t* written, const Edit& edit)
{
    if (!in || !out || !written)
        return KV_FAIL_AS(logName, E_POINTER);
    *written = 0;

    CReadStreamWrapper source(in);
    CWriteStreamWrapper target(out);
    const Status result = edit(source, target);
    *written = result == kOk;
    return result;
}

} // namespace

extern "C" HRESULT KELVANE_CALL filterSupportPoints(iReadStream* in, iWriteStream* out, std::uint32_t modelId,
                                                    std::uint32_t* written)
try {
    // modelId has to fit in a byte, the width in which the engine takes ids.
    return editPoints(__func__, in, out, written,
                      [=](auto& source, auto& target) { return filterPoints(source, target, std::uint8_t(modelId)); });
}
KV_GUARD

extern "C" HRESULT KELVANE_CALL deleteModelsSupportPoints(iReadStream* in, iWriteStream* out, std::uint32_t modelId,
                                                          std::uint32_t* written)
try {
    return editPoints(__func__, in, out, written, [=](auto& source, auto& target) {
        return deleteModelPoints(source, target, std::uint8_t(modelId));
    });
}
KV_GUARD

extern "C" HRESULT KELVANE_CALL cloneModelsSupportPoints(iReadStream* in, iWriteStream* out, std::uint32_t sourceId,
                                                         std::uint32_t newId, std::uint32_t* written,
                                                         std::uint32_t* cloned)
try {
    // Checked and cleared here because editPoints knows only about written. It stays 0 when
    // editPoints turns the streams down and never runs the edit.
    if (!cloned)
        return KV_FAIL(E_POINTER);
    *cloned = 0;
    return editPoints(__func__, in, out, written, [=](auto& source, auto& target) {
        // The two answers are independent: *written follows the status, while *cloned follows this
        // flag whatever the status is.
        bool copied = false;
        const Status result = cloneModelPoints(source, target, std::uint8_t(sourceId), std::uint8_t(newId), copied);
        *cloned = copied;
        return result;
    });
}
KV_GUARD

} // namespace kelvane::win
