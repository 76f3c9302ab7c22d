// Carries the first exception of a team of threads over to the thread that waits for them.
#pragma once

#include <atomic>
#include <exception>
#include <utility>

namespace kelvane {

class FirstException {
public:
    // Any number of threads may call this at once.
    template <class Body>
    void guard(const Body& body) noexcept
    {
        try {
            body();
        } catch (...) {
            if (!caught_.exchange(true))
                exception_ = std::current_exception();
        }
    }

    bool caught() const { return caught_.load(std::memory_order_relaxed); }

    // Requires that every guarded body has returned.
    void rethrow()
    {
        if (caught_.exchange(false))
            std::rethrow_exception(std::exchange(exception_, nullptr));
    }

private:
    std::atomic<bool> caught_ = false;
    std::exception_ptr exception_;
};

} // namespace kelvane
