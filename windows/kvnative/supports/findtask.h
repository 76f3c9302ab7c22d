// The background task that begins a support job: it voxelises the models, leaves the voxels in the job's context, and
// searches them. Its result is an iUnsupportedSet, or none when the models hold themselves up.
#pragma once

#include "kvcore/supports/settings.h"
#include "kvnative/slicing/slicingtask.h"
#include "kvnative/supports/supportsset.h"

namespace kelvane::win {

class CSupportsFindTask final : public CSlicingTask {
public:
    // Requires parameters that checkSupportsParameters has passed. An empty folder means no debug pictures.
    CSupportsFindTask(const SupportsParameters& parameters, std::wstring debugFolder);

    // After the models have been added. Nobody else may use the context until the task has completed.
    HRESULT start(SharedSupportsContext context, ProgressCallback progress, iTaskSink* sink);

private:
    HRESULT taskMain(ProgressRange range, const CancelFlag& cancel, ComPtr<IUnknown>& result) override;
    void handVoxelsToContext();

    SupportsSettings settings_;
    SharedSupportsContext context_;
};

} // namespace kelvane::win
