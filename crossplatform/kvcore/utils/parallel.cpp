#include "kvcore/utils/parallel.h"

#include "kvcore/platform/threadends.h"
#include "kvcore/utils/firstexception.h"

#include <algorithm>
#include <omp.h>

namespace kelvane {
namespace {

// OpenMP keeps one team of workers for each thread that starts loops, until that thread pauses it.
thread_local int tKeepers = 0;
// On a thread that leads a team: the workers whose ends its outermost keeper waits for.
thread_local ThreadEnds* tTeam = nullptr;
// On a worker: it is in its lead's team, which it never leaves while it lives.
thread_local bool tInTeam = false;

// A pause only tells the workers to leave: they go on through the runtime's code, ours, for a while after it has
// returned. So each worker is counted the first time it runs a loop.
void joinTeam(ThreadEnds& team)
{
    if (omp_get_thread_num() != 0 && !tInTeam) {
        team.addCurrentThread();
        tInTeam = true;
    }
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

KeepWorkers::KeepWorkers() : team_(tKeepers == 0 && !omp_in_parallel() ? std::make_unique<ThreadEnds>() : nullptr)
{
    if (team_)
        tTeam = team_.get();
    ++tKeepers;
}

KeepWorkers::~KeepWorkers()
{
    --tKeepers;
    if (!team_)
        return;
    omp_pause_resource_all(omp_pause_soft);
    team_->waitForAll();
    tTeam = nullptr;
}

void parallelFor(std::size_t count, FunctionRef<void(std::size_t, int)> body)
{
    if (count <= 1 || maxThreads() == 1 || omp_in_parallel()) {
        for (std::size_t index = 0; index < count; ++index)
            body(index, 0);
        return;
    }

    const KeepWorkers workers;
    // Not inside a loop, so this thread's outermost keeper leads the team.
    ThreadEnds& team = *tTeam;
    team.reserve(std::size_t(maxThreads()));
    FirstException failure;
    std::atomic<std::size_t> next = 0;
    // Always the whole team: a team that shrinks lets its surplus threads go before anyone could count them.
#pragma omp parallel
    {
        joinTeam(team);
        failure.guard([&] {
            const int worker = omp_get_thread_num();
            for (std::size_t index = next++; index < count && !failure.caught(); index = next++)
                body(index, worker);
        });
    }
    failure.rethrow();
}

void parallelFor(std::size_t count, FunctionRef<void(std::size_t)> body)
{
    parallelFor(count, [body](std::size_t index, int) { body(index); });
}

} // namespace kelvane
