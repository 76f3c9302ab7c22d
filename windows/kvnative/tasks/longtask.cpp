/*
 * Runs a subclass's work once on a thread pool thread and reports its outcome to a sink. startTask
 * stores the callback and sink, takes references to the task and to this library, and submits the
 * work. onPoolThread takes those over, then calls runWork and complete in turn.
 */
#include "kvnative/tasks/longtask.h"

#include "kvcore/platform/windows/lasterror.h"
#include "kvcore/utils/parallel.h"

namespace kelvane::win {
namespace {

class ScopedThreadPriority {
public:
    explicit ScopedThreadPriority(int priority) { SetThreadPriority(GetCurrentThread(), priority); }
    ~ScopedThreadPriority() { SetThreadPriority(GetCurrentThread(), previous_); }

private:
    // Initialised before the constructor's body changes the priority. Pool threads are shared, so
    // the old value has to be put back.
    const int previous_ = GetThreadPriority(GetCurrentThread());
};

PTP_WORK createLongWork(PTP_WORK_CALLBACK callback, void* context)
{
    TP_CALLBACK_ENVIRON environment;
    InitializeThreadpoolEnvironment(&environment);
    SetThreadpoolCallbackRunsLong(&environment);
    TpSetCallbackPriority(&environment, TP_CALLBACK_PRIORITY_LOW);
    return CreateThreadpoolWork(callback, context, &environment);
}

HMODULE referenceThisLibrary()
{
    static const wchar_t anyAddressInIt = 0;
    HMODULE library = nullptr;
    // Without the flag that leaves the count unchanged, this call adds a reference to the library,
    // which onPoolThread arranges to give back.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, &anyAddressInIt, &library);
    return library;
}

} // namespace

CLongTask::~CLongTask()
{
    // The last reference may go inside the callback itself; the pool then frees the work object
    // after the callback has finished.
    if (work_)
        CloseThreadpoolWork(work_);
}

HRESULT CLongTask::Cancel()
{
    // Only raises the flag that taskMain was given; the work may still be running when this
    // returns.
    cancel_ = true;
    return S_OK;
}

HRESULT CLongTask::startTask(ProgressCallback progress, iTaskSink* sink)
{
    if (work_)
        return KV_FAIL(kAlreadyStarted);
    progress_ = progress;
    sink_ = sink;
    cancel_ = false;
    work_ = createLongWork(onPoolThread, this);
    if (!work_)
        return KV_FAIL(lastErrorStatus());

    self_ = this;
    // A host may unload us as soon as it has heard of the completion, while this code still has to return.
    library_ = referenceThisLibrary();
    // Has to come last: the callback may start at once on another thread and move self_ away.
    SubmitThreadpoolWork(work_);
    return S_OK;
}

void CLongTask::onPoolThread(PTP_CALLBACK_INSTANCE instance, void* context, PTP_WORK)
{
    const ScopedThreadPriority priority(THREAD_PRIORITY_BELOW_NORMAL);
    // Moving the reference into a local ends the task's hold on itself, so it can be destroyed
    // when this function returns.
    const ComPtr<CLongTask> task = std::move(static_cast<CLongTask*>(context)->self_);
    FreeLibraryWhenCallbackReturns(instance, task->library_);
    task->complete(task->runWork());
}

HRESULT CLongTask::runWork() noexcept
try {
    const KeepWorkers workers;
    ProgressReporter reporter(progress_);
    return taskMain({&reporter}, cancel_, result_);
} catch (...) {
    // An exception that left a pool callback would end the process.
    return KV_FAIL_AS("taskMain", currentExceptionStatus());
}

HRESULT CLongTask::complete(HRESULT code) noexcept
try {
    return sink_ ? sink_->OnCompleted(code, result_.get()) : S_OK;
}
KV_GUARD

} // namespace kelvane::win
