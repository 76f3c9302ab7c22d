/*
 * Runs the whole fill on the calling thread. prepare() copies the walls and readies the upper
 * levels, flood() steps the context from one seeded corner until nothing is left to do, and
 * invertFillStates() makes solid what was not reached. The order is fixed, since the inversion
 * needs the wall copy and empties it.
 */
#include "kvcore/slicing/fill/floodfill.h"

#include "kvcore/utils/text.h"

namespace kelvane {

Status FloodFill::Run(ProgressRange progress)
{
    KV_CHECK(prepare());
    context_.seedVoxel(seedVoxel());
    logDebug("Initialized fill, starting to flood fill those voxels…");
    flood(progress.between(0.1, 0.9));
    logDebug("Filled OK, finalizing…");
    KV_CHECK(invertFillStates());
    reportRamUsage();
    return kOk;
}

void FloodFill::flood(ProgressRange progress)
{
    constexpr std::size_t kStepsPerReport = 131072;
    // The number of steps is not known beforehand, so this is an estimate that takes five steps
    // per block as complete: 2500 steps over 1000 leaves give 0.5. The sum of both levels can pass
    // 1 and is capped below.
    const auto share = [](std::size_t steps, std::uint32_t blocks) {
        return blocks > 0 ? 0.2f * float(steps) / float(blocks) : 0.0f;
    };
    reportProgress(progress, 0);
    for (std::size_t steps = 1; context_.step(); ++steps) {
        if (steps % kStepsPerReport == 0) {
            reportProgress(progress, std::min(1.0f, share(context_.block2Steps(), volume_.level2.size()) +
                                                        share(context_.leafSteps(), volume_.level1.size())));
        }
    }
    reportProgress(progress, 1);
}

void FloodFill::reportRamUsage()
{
    std::string text;
    const auto add = [&](const char* label, const MemoryStats& stats) {
        formatTo(text, "%s%s %zu elts, %.2f MB", text.empty() ? "" : "; ", label, stats.count,
                 double(stats.bytesAllocated) / (1 << 20));
    };
    // Counts what a stack has reserved, not what it holds at the end.
    const auto statsOf = [](const auto& stack) {
        return MemoryStats{stack.size(), stack.capacity() * sizeof stack[0] + sizeof stack};
    };
    add("wall", walls_.getMemoryStats());
    add("lvl#1 (bits)", volume_.level1.getMemoryStats());
    add("lvl#2", volume_.level2.getMemoryStats());
    add("lvl#3", {volume_.level3.cells().size(), volume_.level3.cells().size_bytes()});
    add("stack#1", statsOf(context_.stacks().of<Block1>()));
    add("stack#2", statsOf(context_.stacks().of<Block2>()));
    add("stack#3", statsOf(context_.stacks().of<Block3>()));
    logVerbose("Fill succeeded, RAM usage: %s", text.c_str());
}

} // namespace kelvane
