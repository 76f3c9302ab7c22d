// The machinery of a background operation: it runs `taskMain` once on the system's thread pool, at below-normal
// priority, and hands the outcome to the host's completion sink.
#pragma once

#include "kvcore/utils/cancel.h"
#include "kvcore/utils/progress.h"
#include "kvnative/utils/comroot.h"

#include <kelvane/task.h>

namespace kelvane::win {

class CLongTask : public CComRoot<ITask> {
public:
    HRESULT KELVANE_CALL Cancel() final;

protected:
    ~CLongTask() override;

    // For a subclass to call once it has prepared its work. The callback and the sink may be null. From here on the
    // task keeps itself alive until it has completed. A second start gives kAlreadyStarted.
    HRESULT startTask(ProgressCallback progress, iTaskSink* sink);
    // Whether the work has been submitted: a subclass prepares nothing for a start that startTask will refuse.
    bool started() const { return work_ != nullptr; }

    // The work, on the pool's thread. Its code and result go to the sink; an exception becomes a code.
    virtual HRESULT taskMain(ProgressRange range, const CancelFlag& cancel, ComPtr<IUnknown>& result) = 0;

private:
    static void CALLBACK onPoolThread(PTP_CALLBACK_INSTANCE instance, void* context, PTP_WORK);
    HRESULT runWork() noexcept;
    HRESULT complete(HRESULT code) noexcept;

    ProgressCallback progress_ = nullptr;
    ComPtr<IUnknown> result_;
    ComPtr<iTaskSink> sink_;
    PTP_WORK work_ = nullptr;
    CancelFlag cancel_ = false;

    // What the submitted work holds on to until its callback takes them over.
    ComPtr<CLongTask> self_;
    HMODULE library_ = nullptr;
};

} // namespace kelvane::win
