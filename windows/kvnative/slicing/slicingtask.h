// The background task that turns the models of a view, and its supports if it has any, into an iLayers.
// The view creates it, attaches it, adds its models and starts it, all on one thread.
#pragma once

#include "kvnative/tasks/longtask.h"

#include <kelvane/records/slicing.h>

#include <d3d9.h>
#include <memory>
#include <vector>

namespace kelvane {
class CSlicerImpl;
struct SupportsContext;
} // namespace kelvane

namespace kelvane::win {

struct iModelImpl;

class CSlicingTask : public CLongTask {
public:
    // Throws while no application exists.
    CSlicingTask();

    // The device makes the textures of the layer views. Without a context the models are sliced alone; with one, nobody
    // may edit it until the task has completed.
    void attach(IDirect3DDevice9Ex* device, std::shared_ptr<SupportsContext> supports);

    // False for a model that is in no view, which is left out.
    bool addModel(iModelImpl* model);

    // Once only: from here on the slicer belongs to the task's thread.
    HRESULT start(const SlicingParameters& parameters, ProgressCallback progress, iTaskSink* sink);

protected:
    ~CSlicingTask() override;

    HRESULT taskMain(ProgressRange range, const CancelFlag& cancel, ComPtr<IUnknown>& result) override;

    // For a task that wants the voxels and no layers: all of taskMain but the last step. Afterwards slicer() holds the
    // volume, and describeLayers (kvcore/slicing/layers/layersheader.h) gives its header.
    HRESULT voxelize(ProgressRange range, const CancelFlag& cancel);
    CSlicerImpl& slicer() { return *slicer_; }

private:
    ComPtr<IDirect3DDevice9Ex> device_;
    std::vector<ComPtr<iModelImpl>> models_;
    std::unique_ptr<CSlicerImpl> slicer_; // until it moves into the layers
    std::shared_ptr<SupportsContext> supports_;
};

} // namespace kelvane::win
