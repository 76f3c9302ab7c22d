// A lock and a condition variable, for use with std::lock_guard and std::unique_lock. Neither is recursive.
#pragma once

#include <mutex>

#ifdef _WIN32

namespace kelvane {

// The system's slim lock: under contention the standard one of MinGW goes through kernel objects.
class Mutex {
public:
    constexpr Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();

private:
    friend class ConditionVariable;
    void* state_ = nullptr;
};

class ConditionVariable {
public:
    constexpr ConditionVariable() = default;
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    void notify_one();
    void notify_all();
    void wait(std::unique_lock<Mutex>& lock);

    template <class Predicate>
    void wait(std::unique_lock<Mutex>& lock, Predicate ready)
    {
        while (!ready())
            wait(lock);
    }

private:
    void* state_ = nullptr;
};

} // namespace kelvane

#else

#include <condition_variable>

namespace kelvane {

using Mutex = std::mutex;
using ConditionVariable = std::condition_variable;

} // namespace kelvane

#endif
