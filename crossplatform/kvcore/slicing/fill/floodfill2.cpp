/*
 * Floods one Block3 after another on several threads. The corner's block is flooded first and
 * leaves packets in pending_; from then on each thread takes a waiting block, confines its own
 * context to it, applies the packets, steps until the context is idle and publishes what crossed
 * the faces. The queue state is shared under mutex_, and the voxels are kept apart by busy_, which
 * reserves a block for one thread.
 */
#include "kvcore/slicing/fill/floodfill2.h"

#include "kvcore/utils/parallel.h"

namespace kelvane {

Status FloodFill2::Run(ProgressRange progress)
{
    KV_CHECK(prepare());
    // Must follow prepare(), which marks the parents as mixed. The count limits the workers and
    // scales the progress.
    mixedCount_ = std::ranges::count_if(volume_.level3.cells(), [](const Block3& cell) { return cell.mixed.any(); });
    seedFill();
    runFillLoop(progress.between(0.25, 0.85));
    KV_CHECK(invertFillStates());
    reportProgress(progress, 1);
    return kOk;
}

void FloodFill2::seedFill()
{
    // Runs before any worker starts, so the block is not entered in busy_; giving it back then
    // finds nothing to erase.
    const std::size_t number = volume_.level3.numberOf(seedVoxel());
    Context context(volume_);
    loadBlock3(context, number);
    context.seedVoxel(seedVoxel());
    runBlock3(context, number);
}

void FloodFill2::runFillLoop(ProgressRange progress)
{
    constexpr int kMostWorkers = 64;
    reportProgress(progress, 0);

    // A Block3 without walls is too little work to wake a thread for.
    const std::size_t workerCount = std::min<std::size_t>(std::clamp(maxThreads() - 1, 1, kMostWorkers), mixedCount_);
    KeepWorkers threads;
    WorkGroup workers(threads.pool(), [this] { work({}); });
    // With 8 threads allowed and 3 blocks with walls, 3 workers join the calling thread. With no
    // such block, it floods alone.
    for (std::size_t worker = 0; worker < workerCount; ++worker)
        workers.submit();
    work(progress);
    workers.wait();
    reportProgress(progress, 1);
}

void FloodFill2::work(ProgressRange progress)
try {
    constexpr std::size_t kBlocksPerReport = 32;
    Context context(volume_);
    for (std::size_t taken = 1; std::optional<Assignment> assignment = takePendingBlock3(); ++taken) {
        // A Block3 with walls is taken about twice.
        if (taken % kBlocksPerReport == 0 && mixedCount_ > 0) {
            // With 100 blocks with walls, round 50 gives 0.25. Blocks may be taken more often than
            // twice, so nothing is reported from 0.98 on.
            if (const double fraction = double(assignment->round) / double(2 * mixedCount_); fraction < 0.98)
                reportProgress(progress, fraction);
        }
        loadBlock3(context, assignment->number);
        for (Block3Activate& packet : assignment->packets)
            context.applyActivation(packet);
        runBlock3(context, assignment->number);
    }
} catch (...) {
    abandon();
    throw;
}

void FloodFill2::loadBlock3(Context& context, std::size_t number) const
{
    const Int3 origin = volume_.level3.originOf(number);
    context.confineTo({origin, origin + Block3::kSize});
}

void FloodFill2::runBlock3(Context& context, std::size_t number)
{
    while (context.step()) {
    }
    publishActivations(context, number);
}

// Waits for a Block3 that no thread holds; none when the flood is over.
std::optional<FloodFill2::Assignment> FloodFill2::takePendingBlock3()
{
    // Reads busy_, so it may only be called under the lock.
    const auto isFree = [this](const auto& entry) { return std::ranges::find(busy_, entry.first) == busy_.end(); };
    std::unique_lock lock(mutex_);
    while (!abandoned_) {
        if (const auto entry = std::ranges::find_if(pending_, isFree); entry != pending_.end()) {
            const std::size_t number = entry->first;
            busy_.push_back(number);
            rounds_ += volume_.level3.cells()[number].mixed.any();
            // The entry leaves with its packets. Seeds that arrive while this block is being
            // flooded open a new entry and bring it another turn.
            return Assignment{number, std::move(pending_.extract(entry).mapped()), rounds_};
        }
        // With nothing busy every entry would have been free, so here none is left, and nobody is
        // at work who could publish more.
        if (busy_.empty())
            break;
        changed_.wait(lock);
    }
    return std::nullopt;
}

// Also gives the Block3 back.
void FloodFill2::publishActivations(Context& context, std::size_t number)
{
    const Int3 origin = volume_.level3.originOf(number);
    // Packets go out under the same lock that gives the block back. In between, another thread
    // could find nothing pending and nothing busy, and leave too early.
    const std::lock_guard lock(mutex_);
    for (const Face face : kFaces) {
        if (Block3Activate packet = context.takeOutgoing(face); !packet.seeds.empty())
            pending_[volume_.level3.numberOf(origin + unitStep(face) * Block3::kSize)].push_back(std::move(packet));
    }
    std::erase(busy_, number);
    changed_.notify_all();
}

// The Block3 of a thread that failed is never given back, so the others must be told not to wait for it.
void FloodFill2::abandon()
{
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
}

} // namespace kelvane
