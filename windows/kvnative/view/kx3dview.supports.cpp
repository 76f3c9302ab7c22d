// The view's operations on supports.

#include "kvnative/view/kx3dview.h"

#include "kvnative/supports/findtask.h"
#include "kvnative/supports/generatetask.h"

namespace kelvane::win {

HRESULT Kx3dView::FindUnsupportedAsync(const SupportsParameters* parameters, BSTR debugFolder,
                                       ProgressCallback progress, iTaskSink* sink, ITask** task)
try {
    if (!parameters || !task)
        return E_POINTER;
    *task = nullptr;
    if (parameters->size != sizeof *parameters)
        return kWrongRecordSize;
    KV_CHECK(checkSupportsParameters(*parameters));

    ComPtr<CSupportsFindTask> search;
    KV_CHECK(createInstance(search, *parameters, debugFolder ? debugFolder : L""));
    addModelsTo(*search);
    KV_CHECK(search->start(supports_.resetForSearch(), progress, sink));
    *task = search.detach();
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::ShowUnsupported(iUnsupportedSet* areas)
try {
    return supports_.showUnsupported(areas && !settings_.highlightDisabled ? contextOf(*areas).get() : nullptr);
}
KV_GUARD

HRESULT Kx3dView::BuildSupportsAsync(iUnsupportedSet* areas, const std::uint8_t* skippedModelIds, std::int32_t count,
                                     ProgressCallback progress, iTaskSink* sink, ITask** task)
try {
    if (!areas || !task)
        return E_POINTER;
    *task = nullptr;
    const SharedSupportsContext context = contextOf(*areas);
    if (!context)
        return kNoSupportsContext;
    if (count > 0 && !skippedModelIds)
        return KV_FAIL(E_POINTER);

    context->excludedModels.reset();
    for (std::int32_t i = 0; i < count; ++i)
        context->excludedModels.set(skippedModelIds[i]);

    // The task holds no reference on the view: the host keeps it alive.
    const auto show = [this](const SupportsContext& grown) { supports_.supportPreview(grown); };
    ComPtr<SupportGenerateTask> generation;
    KV_CHECK(createInstance(generation, context, show));
    KV_CHECK(generation->start(progress, sink));
    *task = generation.detach();
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::RefreshSupports()
try {
    return supports_.refresh();
}
KV_GUARD

HRESULT Kx3dView::ClearSupports()
try {
    supports_.clear();
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::ManualSupport(const POINT* position, std::uint8_t modeBits, const SupportsParameters* parameters,
                                std::uint8_t* reserved)
try {
    const ManualMode mode{modeBits};
    if (!reserved || (!position && !mode.has(kManualCancel)) || (!parameters && mode.places()))
        return E_POINTER;
    *reserved = 0;
    return manualPlacement_.ManualSupport(position ? Int2{position->x, position->y} : Int2{}, mode, parameters);
}
KV_GUARD

HRESULT Kx3dView::RingSupports(const POINT*, const RingSupportParameters*, const wchar_t*)
{
    return E_NOTIMPL;
}

HRESULT Kx3dView::BasePlateLattice(const LatticeParameters*)
{
    return E_NOTIMPL;
}

HRESULT Kx3dView::getSupports(iSupportsSet** supports)
try {
    if (!supports)
        return E_POINTER;
    *supports = nullptr;
    if (!supports_.context())
        return S_FALSE;
    ComPtr<CSupportsSet> set;
    KV_CHECK(createInstance(set, supports_.context()));
    *supports = set.detach();
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::loadSupportPoints(iReadStream*, const std::uint8_t*, std::uint32_t, std::uint8_t)
{
    return E_NOTIMPL;
}

} // namespace kelvane::win
