/*
 * Runs the first stage of a support job: it slices the models at the density of the support
 * parameters, passes voxels and bounds to the shared context, and lets the search fill the
 * context's areas. taskMain replaces that of CSlicingTask and calls only its voxelize, so the
 * slicer stays in the task and no layers are made. The result is built on the same context.
 */
#include "kvnative/supports/findtask.h"

#include "kvcore/slicing/main/slicerimpl.h"
#include "kvcore/supports/find/findunsupported.h"
#include "kvcore/supports/supportscontext.h"
#include "kvcore/utils/scopedtimer.h"

namespace kelvane::win {
namespace {

// One voxel for each pixel: the search has no use for anti-aliasing.
SlicingParameters slicingParametersFor(const SupportsParameters& supports)
{
    SlicingParameters slicing;
    slicing.densityX = supports.voxelsPerMmX;
    slicing.densityY = supports.voxelsPerMmY;
    slicing.zNumerator = supports.layersPerMm;
    slicing.zDivisor = supports.layersPerVoxel;
    slicing.downsampleMode = 1;
    static_assert(sizeof slicing.calibrationGrid == sizeof supports.calibrationGrid);
    std::memcpy(slicing.calibrationGrid, supports.calibrationGrid, sizeof slicing.calibrationGrid);
    return slicing;
}

// The areas come grouped by layer.
void logAreas(std::span<const UnsupportedArea> areas)
{
    // Counts the places where the layer changes: areas in layers 4, 4 and 7 give 2. The test for i
    // == 0 comes first, so that areas[i - 1] is not read before the start.
    int layers = 0;
    for (std::size_t i = 0; i < areas.size(); ++i)
        layers += i == 0 || areas[i].layer != areas[i - 1].layer;
    logInfo("FindUnsupportedAsync succeeded: %i unsupported areas in %i layers", int(areas.size()), layers);
}

} // namespace

CSupportsFindTask::CSupportsFindTask(const SupportsParameters& parameters, std::wstring debugFolder)
{
    settings_.parameters = parameters;
    settings_.debugFolder = std::move(debugFolder);
    settings_.plateZ = plateLevel(parameters);
}

HRESULT CSupportsFindTask::start(SharedSupportsContext context, ProgressCallback progress, iTaskSink* sink)
{
    // A second call must not swap the context under a running task.
    if (!started())
        context_ = std::move(context);
    return CSlicingTask::start(slicingParametersFor(settings_.parameters), progress, sink);
}

HRESULT CSupportsFindTask::taskMain(ProgressRange range, const CancelFlag& cancel, ComPtr<IUnknown>& result)
{
    {
        const ScopedTimer timer("Voxelize");
        KV_CHECK(voxelize(range.between(0, 0.5), cancel));
    }
    // Has to come after voxelize, which fills the containers, and before the search, which reads
    // them from the context.
    handVoxelsToContext();
    {
        const ScopedTimer timer("Find unsupported areas");
        KV_CHECK(
            FindUnsupported::find(context_->containers, context_->settings, context_->areas, range.between(0.5, 1)));
        reportProgress(range, 1);
    }

    // Finding nothing is a success too, and leaves result as it came in.
    if (context_->areas.empty()) {
        logInfo("The model is fully supported by itself");
        return S_OK;
    }
    logAreas(context_->areas);
    ComPtr<CUnsupportedSet> areas;
    KV_CHECK(createInstance(areas, context_));
    result = areas;
    return S_OK;
}

void CSupportsFindTask::handVoxelsToContext()
{
    CSlicerImpl& voxelised = slicer();
    settings_.voxelMin = voxelised.getContainers().box().origin;
    settings_.voxelMax = voxelised.getContainers().box().end;
    settings_.slicerMin = voxelised.getMinCorner();
    settings_.slicerMax = voxelised.getMaxCorner();
    settings_.slicerOffset = voxelised.getOffset();
    context_->setupFromFindTask(settings_, voxelised.getContainers(), voxelised.models());
}

} // namespace kelvane::win
