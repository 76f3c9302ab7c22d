#include "kvcore/platform/workgroup.h"

#include "kvcore/utils/firstexception.h"

#include <future>
#include <list>
#include <mutex>

namespace kelvane {

// There is no system pool here, so every run gets a thread.
struct WorkGroup::State {
    std::function<void()> body;
    FirstException failure;
    std::mutex mutex;
    std::list<std::future<void>> runs;

    // A run may submit further ones, and a future waits for its run as it is destroyed.
    void join()
    {
        while (!takeRuns().empty()) {
        }
    }

    std::list<std::future<void>> takeRuns()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(runs, {});
    }
};

WorkGroup::WorkGroup(std::function<void()> body) : state_(std::make_unique<State>())
{
    state_->body = std::move(body);
}

WorkGroup::~WorkGroup()
{
    state_->join();
}

void WorkGroup::submit()
{
    State& state = *state_;
    const std::lock_guard lock(state.mutex);
    state.runs.remove_if(
        [](const auto& run) { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });

    // The place in the list comes first: once the run has started, nothing may throw and wait for it under the lock.
    std::list<std::future<void>> run(1);
    run.front() = std::async(std::launch::async, [&state] { state.failure.guard(state.body); });
    state.runs.splice(state.runs.end(), run);
}

void WorkGroup::wait()
{
    state_->join();
    state_->failure.rethrow();
}

} // namespace kelvane
