#include "kvcore/platform/workgroup.h"

#include "kvcore/platform/sync.h"
#include "kvcore/utils/firstexception.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvane {

// A queue of submissions, and threads that take them in turn.
struct ThreadPool::State {
    Mutex mutex;
    ConditionVariable changed; // a submission came, a run ended, or the pool closes
    std::deque<WorkGroup::State*> queue;
    bool closing = false;
    std::vector<std::thread> threads;

    void serve();
};

struct WorkGroup::State {
    ThreadPool::State* pool = nullptr; // none where the pool has no threads
    std::function<void()> body;
    FirstException failure;
    int submitted = 0;
    int begun = 0;   // under the pool's mutex
    int running = 0; // under the pool's mutex

    // Once this has returned, every run that has begun has ended, and no other will begin.
    void stopRuns()
    {
        if (!pool)
            return;
        std::unique_lock lock(pool->mutex);
        std::erase(pool->queue, this);
        pool->changed.wait(lock, [this] { return running == 0; });
    }
};

void ThreadPool::State::serve()
{
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return closing || !queue.empty(); });
        if (queue.empty())
            return;
        WorkGroup::State& group = *queue.front();
        queue.pop_front();
        ++group.begun;
        ++group.running;
        lock.unlock();
        group.failure.guard(group.body);
        lock.lock();
        --group.running;
        changed.notify_all();
    }
}

ThreadPool::ThreadPool(int threads) noexcept
{
    if (threads <= 0)
        return;
    std::unique_ptr<State> state;
    try {
        state = std::make_unique<State>();
        state->threads.reserve(std::size_t(threads));
        while (int(state->threads.size()) < threads)
            state->threads.emplace_back([pool = state.get()] { pool->serve(); });
    } catch (...) {
        // As many as could be had: memory for a thread's stack or its state ran short.
    }
    if (state && !state->threads.empty())
        state_ = std::move(state);
}

ThreadPool::~ThreadPool()
{
    if (!state_)
        return;
    {
        const std::lock_guard lock(state_->mutex);
        state_->closing = true;
    }
    state_->changed.notify_all();
    for (std::thread& thread : state_->threads)
        thread.join();
}

int ThreadPool::threads() const
{
    return state_ ? int(state_->threads.size()) : 0;
}

WorkGroup::WorkGroup(ThreadPool& pool, std::function<void()> body) : state_(std::make_unique<State>())
{
    state_->pool = pool.state_.get();
    state_->body = std::move(body);
}

WorkGroup::~WorkGroup()
{
    state_->stopRuns();
}

void WorkGroup::submit()
{
    State& state = *state_;
    ++state.submitted;
    if (!state.pool)
        return;
    try {
        const std::lock_guard lock(state.pool->mutex);
        state.pool->queue.push_back(&state);
    } catch (const std::bad_alloc&) {
        return; // the run is left to wait()
    }
    state.pool->changed.notify_all();
}

void WorkGroup::wait()
{
    State& state = *state_;
    state.stopRuns();
    for (int left = state.submitted - state.begun; left > 0; --left)
        state.failure.guard(state.body);
    state.submitted = 0;
    state.begun = 0;
    state.failure.rethrow();
}

} // namespace kelvane
