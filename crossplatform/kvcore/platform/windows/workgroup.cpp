/*
 * Runs a group's body on the system's thread pool. Each submit() queues one more run of the same
 * work object, and wait() blocks until all are done, then passes on a failure that the runs have
 * left.
 */
#include "kvcore/platform/workgroup.h"

#include "kvcore/platform/windows/lasterror.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/firstexception.h"

namespace kelvane {

struct WorkGroup::State {
    std::function<void()> body;
    FirstException failure;
    PTP_WORK work = nullptr;

    static void CALLBACK run(PTP_CALLBACK_INSTANCE, void* context, PTP_WORK)
    {
        State& state = *static_cast<State*>(context);
        state.failure.guard(state.body);
    }
};

WorkGroup::WorkGroup(std::function<void()> body) : state_(std::make_unique<State>())
{
    state_->body = std::move(body);
    state_->work = CreateThreadpoolWork(State::run, state_.get(), nullptr);
    // The destructor does not run when the constructor throws, so it can rely on a valid work
    // object.
    if (!state_->work)
        throw StatusError(lastErrorStatus());
}

WorkGroup::~WorkGroup()
{
    // FALSE lets queued runs finish instead of cancelling them. They use the State, so it must
    // outlive them.
    WaitForThreadpoolWorkCallbacks(state_->work, FALSE);
    CloseThreadpoolWork(state_->work);
}

void WorkGroup::submit()
{
    SubmitThreadpoolWork(state_->work);
}

void WorkGroup::wait()
{
    WaitForThreadpoolWorkCallbacks(state_->work, FALSE);
    state_->failure.rethrow();
}

} // namespace kelvane
