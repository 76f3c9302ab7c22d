// Parallel loops on OpenMP, made safe for a library: an exception in a loop reaches the caller, and no worker thread
// is left idling in our code when the host unloads it.
#pragma once

#include "kvcore/utils/functionref.h"

#include <cstddef>

namespace kelvane {

// How many threads a loop started by the calling thread gets: at least 1.
int maxThreads();
void setMaxThreads(int count);

// Runs body(index, worker) for every index below `count`, in any order. `worker` is below maxThreads() and picks
// per-thread scratch space; worker 0 is the calling thread, the one that may report progress. After an exception no
// further index is started. A loop inside another loop runs on its caller alone, as worker 0.
void parallelFor(std::size_t count, FunctionRef<void(std::size_t index, int worker)> body);
void parallelFor(std::size_t count, FunctionRef<void(std::size_t index)> body);

// Worker threads end with the loop that needed them. A stage of many short loops keeps them for its whole scope
// instead of paying for new ones each time. Scopes may nest.
class KeepWorkers {
public:
    KeepWorkers();
    KeepWorkers(const KeepWorkers&) = delete;
    KeepWorkers& operator=(const KeepWorkers&) = delete;
    ~KeepWorkers();
};

} // namespace kelvane
