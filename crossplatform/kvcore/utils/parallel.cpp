#include "kvcore/utils/parallel.h"

#include "kvcore/utils/firstexception.h"

#include <algorithm>
#include <omp.h>

namespace kelvane {
namespace {

// OpenMP keeps one team of workers for each thread that starts loops.
thread_local int tKeepers = 0;

} // namespace

int maxThreads()
{
    return std::max(omp_get_max_threads(), 1);
}

void setMaxThreads(int count)
{
    omp_set_num_threads(count);
}

KeepWorkers::KeepWorkers()
{
    ++tKeepers;
}

KeepWorkers::~KeepWorkers()
{
    // The pause joins the workers, so none of them is still on its way out through our code once it has returned.
    if (--tKeepers == 0 && !omp_in_parallel())
        omp_pause_resource_all(omp_pause_soft);
}

void parallelFor(std::size_t count, FunctionRef<void(std::size_t, int)> body)
{
    if (count <= 1 || maxThreads() == 1 || omp_in_parallel()) {
        for (std::size_t index = 0; index < count; ++index)
            body(index, 0);
        return;
    }

    const KeepWorkers workers;
    FirstException failure;
    std::atomic<std::size_t> next = 0;
    // Always the whole team: when a team shrinks, OpenMP detaches the surplus threads and nobody can wait for them.
#pragma omp parallel
    failure.guard([&] {
        const int worker = omp_get_thread_num();
        for (std::size_t index = next++; index < count && !failure.caught(); index = next++)
            body(index, worker);
    });
    failure.rethrow();
}

void parallelFor(std::size_t count, FunctionRef<void(std::size_t)> body)
{
    parallelFor(count, [body](std::size_t index, int) { body(index); });
}

} // namespace kelvane
