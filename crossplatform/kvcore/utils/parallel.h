// Parallel loops, made safe for a library: an exception in a loop reaches the caller, a loop gets by on the threads
// that the system can give, the caller's alone if need be, and no worker is left in our code once it has returned.
#pragma once

#include "kvcore/platform/workgroup.h"
#include "kvcore/utils/functionref.h"

#include <cstddef>

namespace kelvane {

// How many threads a loop started by the calling thread gets, the caller included: at least 1. It is OpenMP's count,
// which OMP_NUM_THREADS sets.
int maxThreads();
void setMaxThreads(int count);

// Runs body(index, worker) for every index below `count`, in any order. `worker` is below maxThreads() and picks
// per-thread scratch space; worker 0 is the calling thread, the one that may report progress. After an exception no
// further index is started. A loop inside another loop runs on its caller alone, as worker 0.
void parallelFor(std::size_t count, FunctionRef<void(std::size_t index, int worker)> body);
void parallelFor(std::size_t count, FunctionRef<void(std::size_t index)> body);

// The worker threads of the calling thread: maxThreads() - 1 of them, or as many as the system could give. They are
// made when the outermost scope first needs them, and end with it, so a stage of many short loops pays for them
// once. Scopes may nest.
class KeepWorkers {
public:
    KeepWorkers() noexcept;
    KeepWorkers(const KeepWorkers&) = delete;
    KeepWorkers& operator=(const KeepWorkers&) = delete;
    ~KeepWorkers();

    // Lasts as long as the outermost scope. Never fails: one that could not be made has no threads.
    ThreadPool& pool();
};

} // namespace kelvane
