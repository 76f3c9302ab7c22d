// The background task that grows supports under the areas that a search has found. Its result is an iSupportsSet.
// It cannot be cancelled.
#pragma once

#include "kvnative/supports/supportsset.h"
#include "kvnative/tasks/longtask.h"

#include <functional>

namespace kelvane::win {

class SupportGenerateTask final : public CLongTask {
public:
    // Called once, on the task's thread, when the meshes are ready and before the host is told.
    using Completion = std::function<void(const SupportsContext&)>;

    // Nobody else may use the context until the task has completed.
    SupportGenerateTask(SharedSupportsContext context, Completion completion);

    HRESULT start(ProgressCallback progress, iTaskSink* sink) { return startTask(progress, sink); }

private:
    HRESULT taskMain(ProgressRange range, const CancelFlag& cancel, ComPtr<IUnknown>& result) override;

    const SharedSupportsContext context_;
    const Completion completion_;
};

} // namespace kelvane::win
