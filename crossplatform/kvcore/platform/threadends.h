// The ends of threads that a runtime starts for us and lets go of in its own time. A host may end its process, or
// unload the library, the moment a call has returned, so by then none of those threads may still be on its way out
// through our code.
#pragma once

#include "kvcore/platform/sync.h"

#include <cstddef>
#include <vector>

namespace kelvane {

class ThreadEnds {
public:
    ThreadEnds() = default;
    ThreadEnds(const ThreadEnds&) = delete;
    ThreadEnds& operator=(const ThreadEnds&) = delete;
    // Lets go of what it holds without waiting.
    ~ThreadEnds();

    // Makes room for `count` more threads, so that adding them cannot fail. Not while threads are being added.
    void reserve(std::size_t count);
    // Called on the thread itself, once.
    void addCurrentThread() noexcept;
    // Returns when every thread added so far has ended.
    void waitForAll() noexcept;

private:
    Mutex mutex_;
    std::vector<void*> threads_;
};

} // namespace kelvane
