// Threads for a stage, and work that runs on them.
//
// A stage gets a pool of its own with all its threads made at once: as many as it asks for, or as many as the system
// can give, none included. Nothing needs a new thread after that, so no submission can fail for want of one, however
// short memory runs. A group's runs that no thread has begun when it waits are taken back and done by the waiting
// thread, so work never waits for a thread that the system could not make. The threads have ended, all the way out of
// the system's code too, once the pool is gone.
#pragma once

#include <functional>
#include <memory>

namespace kelvane {

class ThreadPool {
public:
    // Never fails: what cannot be had, memory for the pool included, is left out.
    explicit ThreadPool(int threads) noexcept;
    // Requires that its groups are gone. Returns once its threads have ended.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int threads() const;

    struct State;

private:
    friend class WorkGroup;
    std::unique_ptr<State> state_;
};

// Runs one function on a pool's threads, once for every submission and possibly several times at once. Only the thread
// that made the group submits and waits, and no run may wait for another that has not begun.
class WorkGroup {
public:
    // A group that the pool cannot take has all its runs done by wait().
    WorkGroup(ThreadPool& pool, std::function<void()> body);
    // Waits for the runs that are under way and drops those that have not begun, so declare a group after everything
    // that its body uses.
    ~WorkGroup();
    WorkGroup(const WorkGroup&) = delete;
    WorkGroup& operator=(const WorkGroup&) = delete;

    void submit();

    // Does on this thread every run that no thread of the pool has begun, returns when every run has ended, and
    // rethrows the first exception that left one of them.
    void wait();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace kelvane
