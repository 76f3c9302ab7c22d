/*
 * Lets the host save support points and query tip layers and parameters through a shared supports
 * context. The CSupportsSet methods check their pointers, then pass the work to the context or its
 * builder. Unsupported-area sets enter themselves in a locked registry while they live, and
 * contextOf consults it before it looks inside an object from the host.
 */
#include "kvnative/supports/supportsset.h"

#include "kvcore/supports/file/savepoints.h"
#include "kvcore/supports/supportscontext.h"
#include "kvcore/utils/functionref.h"
#include "kvnative/utils/streamwrappers.h"

#include <mutex>
#include <unordered_set>

namespace kelvane::win {
namespace {

// The unsupported-area sets that are alive, by the interface that the host holds.
struct LiveSets {
    std::mutex mutex;
    std::unordered_set<const iUnsupportedSet*> sets;
};

LiveSets& liveSets()
{
    static LiveSets live;
    return live;
}

// `written` becomes 1 only when the save returns kOk; being cleared first, it stays 0 if the save
// throws.
HRESULT saveTo(iWriteStream* stream, std::uint32_t& written, FunctionRef<Status(iStreamForWrite&)> save)
{
    written = 0;
    CWriteStreamWrapper wrapper(stream);
    const Status saved = save(wrapper);
    written = saved == kOk;
    return saved;
}

} // namespace

HRESULT CSupportsSet::savePoints(iWriteStream* stream, std::uint32_t leftOutModelId, std::uint32_t* written)
try {
    if (!stream || !written)
        return KV_FAIL(E_POINTER);
    return saveTo(stream, *written, [&](iStreamForWrite& out) {
        return kelvane::savePoints(*context_, out, std::uint8_t(leftOutModelId));
    });
}
KV_GUARD

HRESULT CSupportsSet::saveManualPoints(iWriteStream* stream, const std::uint8_t* modelIds, std::uint32_t count,
                                       std::uint32_t* written)
try {
    // A null list is accepted with a count of 0 and becomes an empty span.
    if (!stream || !written || (count > 0 && !modelIds))
        return KV_FAIL(E_POINTER);
    return saveTo(stream, *written, [&](iStreamForWrite& out) {
        return kelvane::saveManualPoints(*context_, out, {modelIds, count});
    });
}
KV_GUARD

HRESULT CSupportsSet::getSupportTipsLayers(std::uint32_t* count, const std::uint64_t** items)
try {
    if (!count || !items)
        return KV_FAIL(E_POINTER);
    if (!context_->builder)
        return KV_FAIL(OLE_E_BLANK);

    // The host reads each range as one 64-bit integer, so the sizes must match for `items` to step
    // correctly. It gets a pointer to the builder's ranges, not a copy.
    static_assert(sizeof(TipLayerRange) == sizeof **items);
    const std::span<const TipLayerRange> ranges = context_->builder->computeTipLayerRanges();
    *count = std::uint32_t(ranges.size());
    *items = reinterpret_cast<const std::uint64_t*>(ranges.data());
    return S_OK;
}
KV_GUARD

HRESULT CSupportsSet::getParameters(SupportsParameters* parameters)
try {
    if (!parameters)
        return KV_FAIL(E_POINTER);
    // The values come from the settings, yet they are given out only once there is a builder.
    if (!context_->builder)
        return KV_FAIL(OLE_E_BLANK);
    *parameters = context_->settings.parameters;
    return S_OK;
}
KV_GUARD

CUnsupportedSet::CUnsupportedSet(SharedSupportsContext context) : CContextHandle(std::move(context))
{
    LiveSets& live = liveSets();
    const std::lock_guard lock(live.mutex);
    live.sets.insert(this);
}

CUnsupportedSet::~CUnsupportedSet()
{
    LiveSets& live = liveSets();
    const std::lock_guard lock(live.mutex);
    // Runs before the base class destroys context_, so a set found in the registry still has its
    // context.
    live.sets.erase(this);
}

SharedSupportsContext contextOf(iUnsupportedSet& set)
{
    LiveSets& live = liveSets();
    const std::lock_guard lock(live.mutex);
    // The address is looked up before anything is read through it. Copying the pointer under the
    // lock holds off the destructor, and the copy then keeps the context alive without the set.
    return live.sets.contains(&set) ? static_cast<CUnsupportedSet&>(set).context_ : nullptr;
}

} // namespace kelvane::win
