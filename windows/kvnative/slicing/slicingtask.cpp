/*
 * Gathers models into one slicer on the caller's thread, then rasterizes and fills their voxels on
 * the task's thread, adds the supports if there are any, and hands the slicer to a new CLayers as
 * the result. attach has to come before start, since taskMain works with the device and supports
 * stored there.
 */
#include "kvnative/slicing/slicingtask.h"

#include "kvcore/slicing/main/slicerimpl.h"
#include "kvcore/supports/supportscontext.h"
#include "kvnative/model/modelimpl.h"
#include "kvnative/slicing/layers.h"

namespace kelvane::win {

CSlicingTask::CSlicingTask() : slicer_(std::make_unique<CSlicerImpl>()) {}

CSlicingTask::~CSlicingTask() = default;

void CSlicingTask::attach(IDirect3DDevice9Ex* device, std::shared_ptr<SupportsContext> supports)
{
    device_ = device;
    supports_ = std::move(supports);
}

bool CSlicingTask::addModel(iModelImpl* model)
{
    const std::shared_ptr<SceneNode> node = model->getSceneNode();
    if (!node)
        return false;
    models_.emplace_back(model);
    slicer_->addMesh(*node);
    return true;
}

HRESULT CSlicingTask::start(const SlicingParameters& parameters, ProgressCallback progress, iTaskSink* sink)
{
    // Once started, the slicer belongs to the pool's thread, and then to the layers.
    if (!started())
        slicer_->settings = SlicerSettings::from(parameters);
    return startTask(progress, sink);
}

HRESULT CSlicingTask::voxelize(ProgressRange range, const CancelFlag& cancel)
{
    // With supports, rasterizing ends at 0.3 of the range, filling at 0.5, and the supports take
    // the rest; without them the first two end at 0.6 and 1.
    const ProgressRange models = supports_ ? range.between(0, 0.5) : range;
    const std::optional<Box> supportsBox = supports_ ? std::optional(supports_->bounds) : std::nullopt;
    KV_CHECK_AS("taskMain", slicer_->rasterize1(supportsBox, models.between(0, 0.6), cancel));
    KV_CHECK_AS("taskMain", slicer_->fill1(models.between(0.6, 1)));
    if (supports_)
        KV_CHECK_AS("taskMain", slicer_->fillSupports(*supports_, range.between(0.5, 1)));
    return S_OK;
}

HRESULT CSlicingTask::taskMain(ProgressRange range, const CancelFlag& cancel, ComPtr<IUnknown>& result)
{
    KV_PROPAGATE(voxelize(range, cancel));
    ComPtr<CLayers> layers;
    KV_CHECK(createInstance(layers));
    // create takes the slicer by value, so slicer_ is null from here on, even after a failure.
    KV_CHECK(layers->create(device_.get(), std::move(slicer_)));
    result = std::move(layers);
    return S_OK;
}

} // namespace kelvane::win
