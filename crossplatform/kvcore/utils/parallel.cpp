/*
 * Hands out loop indices through a shared atomic counter, to the caller and to helpers from a pool
 * that belongs to the calling thread. The pool is made on first use within a KeepWorkers scope and
 * deleted when the outermost scope on that thread ends. A per-thread flag makes a loop started
 * from inside a share run without helpers.
 */
#include "kvcore/utils/parallel.h"

#include "kvcore/utils/firstexception.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <omp.h>

namespace kelvane {
namespace {

// Every thread that starts loops has workers of its own.
thread_local int tKeepers = 0;
thread_local ThreadPool* tPool = nullptr;
// Set while the thread runs a part of a loop.
thread_local bool tInLoop = false;

class InLoop {
public:
    InLoop() { tInLoop = true; }
    ~InLoop() { tInLoop = false; }
};

void runAlone(std::size_t count, FunctionRef<void(std::size_t, int)> body)
{
    for (std::size_t index = 0; index < count; ++index)
        body(index, 0);
}

} // namespace

int maxThreads()
{
    return std::max(omp_get_max_threads(), 1);
}

void setMaxThreads(int count)
{
    omp_set_num_threads(count);
}

KeepWorkers::KeepWorkers() noexcept
{
    ++tKeepers;
}

KeepWorkers::~KeepWorkers()
{
    if (--tKeepers == 0)
        delete std::exchange(tPool, nullptr);
}

ThreadPool& KeepWorkers::pool()
{
    static ThreadPool none(0);
    if (!tPool)
        tPool = new (std::nothrow) ThreadPool(maxThreads() - 1);
    return tPool ? *tPool : none;
}

void parallelFor(std::size_t count, FunctionRef<void(std::size_t, int)> body)
{
    // Three indices on eight threads give two helpers. A count of zero wraps this to the largest
    // size_t, so the test of count below has to stay.
    const std::size_t helpers = std::min<std::size_t>(count, std::size_t(maxThreads())) - 1;
    if (count <= 1 || helpers == 0 || tInLoop) {
        runAlone(count, body);
        return;
    }

    KeepWorkers workers;
    FirstException failure;
    std::atomic<std::size_t> next = 0;
    std::atomic<int> nextWorker = 1;
    const auto share = [&](int worker) {
        const InLoop inLoop;
        failure.guard([&] {
            for (std::size_t index = next++; index < count && !failure.caught(); index = next++)
                body(index, worker);
        });
    };
    WorkGroup group(workers.pool(), [&] { share(nextWorker++); });
    for (std::size_t helper = 0; helper < helpers; ++helper)
        group.submit();
    share(0);
    // The helpers use this frame's locals by reference, so they must be done before the exception
    // is thrown on.
    group.wait();
    failure.rethrow();
}

void parallelFor(std::size_t count, FunctionRef<void(std::size_t)> body)
{
    parallelFor(count, [body](std::size_t index, int) { body(index); });
}

} // namespace kelvane
