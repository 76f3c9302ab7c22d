#include "kvnative/supports/supportsset.h"

#include "kvcore/supports/supportscontext.h"

namespace kelvane::win {

HRESULT CSupportsSet::savePoints(iWriteStream*, std::uint32_t, std::uint32_t*)
{
    return E_NOTIMPL;
}

HRESULT CSupportsSet::saveManualPoints(iWriteStream*, const std::uint8_t*, std::uint32_t, std::uint32_t*)
{
    return E_NOTIMPL;
}

HRESULT CSupportsSet::getSupportTipsLayers(std::uint32_t* count, const std::uint64_t** items)
try {
    if (!count || !items)
        return KV_FAIL(E_POINTER);
    if (!context_->builder)
        return KV_FAIL(OLE_E_BLANK);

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
    if (!context_->builder)
        return KV_FAIL(OLE_E_BLANK);
    *parameters = context_->settings.parameters;
    return S_OK;
}
KV_GUARD

SharedSupportsContext contextOf(iUnsupportedSet& set)
{
    const auto* context = static_cast<const SharedSupportsContext*>(set.getContext());
    return context ? *context : nullptr;
}

} // namespace kelvane::win
