// The view's operations on supports.

#include "kvnative/view/kx3dview.h"

#include "kvcore/supports/file/loadpoints.h"
#include "kvcore/supports/lattice/baseplatelattice.h"
#include "kvcore/supports/rings/ringbuilder.h"
#include "kvcore/supports/rings/ringsupports.h"
#include "kvnative/supports/findtask.h"
#include "kvnative/supports/generatetask.h"
#include "kvnative/utils/streamwrappers.h"

namespace kelvane::win {

HRESULT Kx3dView::FindUnsupportedAsync(const SupportsParameters* parameters, BSTR debugFolder,
                                       ProgressCallback progress, iTaskSink* sink, ITask** task)
try {
    // Both pointers are tested before anything is written. From then on *task is null on every
    // failure, so the host never finds a stale pointer in it.
    if (!parameters || !task)
        return E_POINTER;
    *task = nullptr;
    // The size comes before the other fields: a record of another layout must not be read as this
    // one.
    if (parameters->size != sizeof *parameters)
        return kWrongRecordSize;
    KV_CHECK(checkSupportsParameters(*parameters));

    // Reset only once the parameters have passed, so a rejected call leaves the present supports
    // alone. A failure further down comes after the reset and does not bring them back.
    const SharedSupportsContext& context = supports_.resetForSearch();
    ComPtr<CSupportsFindTask> search;
    KV_CHECK(createInstance(search, *parameters, debugFolder ? debugFolder : L""));
    addModelsTo(*search);
    // The host gets the task only if it started. On failure the ComPtr drops it on return; on
    // success detach() hands its reference over.
    KV_CHECK(search->start(context, progress, sink));
    *task = search.detach();
    return S_OK;
}
// Supplies the catch handlers that the function-level try needs; the other methods here end in the
// same way.
KV_GUARD

HRESULT Kx3dView::ShowUnsupported(iUnsupportedSet* areas)
try {
    // `areas` is dereferenced only if it is not null and highlighting is on. In the other cases
    // showUnsupported gets a null context.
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
    // A count of zero or less needs no array, because the loop below then does not run.
    if (count > 0 && !skippedModelIds)
        return KV_FAIL(E_POINTER);

    // Each call replaces the earlier selection. After a call with ids 3 and 7, a call with a count
    // of 0 excludes no model at all.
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
    // places() is false for a mode that removes, only picks or cancels, so such a call may leave
    // out the parameters. ManualPlacement relies on this test when it dereferences them.
    if (!reserved || (!position && !mode.has(kManualCancel)) || (!parameters && mode.places()))
        return E_POINTER;
    *reserved = 0;
    // The zero position stands in for a null one only when cancelling, and ManualPlacement returns
    // on that bit before it looks at the position.
    return manualPlacement_.ManualSupport(position ? Int2{position->x, position->y} : Int2{}, mode, parameters);
}
KV_GUARD

HRESULT Kx3dView::RingSupports(const POINT* position, const RingSupportParameters* parameters,
                               const wchar_t* debugFolder)
try {
    if (!position || !parameters)
        return E_POINTER;
    // A reference of its own: the pick calls the host, who may end the job.
    const SharedSupportsContext context = supports_.searchedContext();
    if (!context)
        return kNoSupportsContext;
    KV_CHECK(checkRingParameters(*parameters));

    std::uint8_t pickedId;
    const HRESULT picked = cursor_.moveTo({position->x, position->y}, pickedId);
    KV_CHECK_AS("pickSupport", picked);
    // pickedId is read only after S_OK. The contexts are compared because the job may have been
    // replaced during the pick, and the rings would then go into one that the view no longer
    // holds.
    if (picked != S_OK || pickedId == kNoModelId || context != supports_.searchedContext())
        return S_FALSE;

    const Path folder = debugFolder ? debugFolder : L"";
    if (!folder.empty())
        KV_CHECK(ensureDirectory(folder));
    // Kept for later calls. Create below still runs each time, because the box, the voxel size and
    // the calibration grid belong to the current job.
    if (!normalRender_)
        normalRender_ = std::make_unique<CNormalRender>();
    {
        // The inner braces release the lock before ringSupports starts, so it is held for the GPU
        // work but not while the rings are built.
        const RenderLock lock;
        const Direct3dDevice& gpu = stage_.gpu();
        const SupportsParameters& job = context->settings.parameters;
        KV_CHECK(normalRender_->Create(gpu.device.get(), stage_.render().renderState.effects(),
                                       context->containers.box(), voxelsPerMm(job),
                                       loadCalibrationGrid(job.calibrationGrid), folder));
        const HRESULT rendered = normalRender_->Render(gpu.device.get(), gpu.context.get(), stage_.scene(), pickedId);
        KV_CHECK(rendered);
        // A support was picked, or a model that is not shown: the last map is another model's.
        if (rendered != S_OK)
            return S_FALSE;
    }

    const Status built = ringSupports(pickedId, *context, *parameters, normalRender_->normals(), folder);
    KV_CHECK(built);
    // Three outcomes: KV_CHECK has dealt with failures, a success other than kOk goes to the host
    // without a refresh, and kOk goes on to update the view.
    if (built != kOk)
        return built;
    KV_CHECK(supports_.refresh());
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::BasePlateLattice(const LatticeParameters* parameters)
try {
    if (!parameters)
        return E_POINTER;
    const SharedSupportsContext context = supports_.searchedContext();
    if (!context)
        return kNoSupportsContext;
    const Status built = buildBasePlateLattice(*context, *parameters);
    KV_CHECK(built);
    return built;
}
KV_GUARD

HRESULT Kx3dView::getSupports(iSupportsSet** supports)
try {
    if (!supports)
        return E_POINTER;
    *supports = nullptr;
    // Having no supports is not an error: the host gets S_FALSE and a null set.
    if (!supports_.context())
        return S_FALSE;
    ComPtr<CSupportsSet> set;
    KV_CHECK(createInstance(set, supports_.context()));
    *supports = set.detach();
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::loadSupportPoints(iReadStream* stream, const std::uint8_t* idPairs, std::uint32_t pairCount,
                                    std::uint8_t flags)
try {
    if (!stream || (!idPairs && pairCount > 0))
        return E_POINTER;
    // The local copy keeps the context alive until the points are loaded and the meshes rebuilt.
    const SharedSupportsContext context = supports_.searchedContext();
    if (!context)
        return kNoSupportsContext;

    std::vector<ModelIdPair> pairs;
    // Two pairs given as 1, 5, 2, 6 become {1, 5} and {2, 6}. The index is a size_t, so on a
    // 64-bit build 2 * i cannot wrap for any 32-bit count.
    for (std::size_t i = 0; i < pairCount; ++i)
        pairs.push_back({idPairs[2 * i], idPairs[2 * i + 1]});
    const LoadPointsOptions options{.keepExisting = (flags & kLoadKeepSupports) != 0,
                                    .acceptOldVersions = (flags & kLoadOldVersions) != 0};

    CReadStreamWrapper file(stream);
    KV_CHECK(loadPoints(*context, file, pairs, options));
    // The order counts: the meshes are built from the loaded points, and the refresh then shows
    // them. If loading fails, neither step runs.
    KV_CHECK(context->buildMeshesOmp({}));
    KV_CHECK(supports_.refresh());
    return S_OK;
}
KV_GUARD

} // namespace kelvane::win
