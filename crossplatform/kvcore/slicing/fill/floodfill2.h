// The flood fill of the 64-bit build. The calling thread and a pool of workers each flood one Block3 at a time; what
// reaches a face of it waits as a packet until some thread takes the neighbour. A Block3 may be taken many times, but
// never by two threads at once, and the order does not change the result.
#pragma once

#include "kvcore/platform/sync.h"
#include "kvcore/slicing/fill/fillcontext.h"
#include "kvcore/slicing/fill/fillstages.h"
#include "kvcore/utils/progress.h"

#include <map>
#include <optional>

namespace kelvane {

class FloodFill2 : FillStages<SparseKeys> {
public:
    explicit FloodFill2(BasicContainersSet<SparseKeys>& volume) : FillStages(volume) {}

    // Once for each object. An exception on any of the threads leaves from here, after all have stopped.
    Status Run(ProgressRange progress);

private:
    using Context = FillContext<SparseKeys>;

    struct Assignment {
        std::size_t number; // of the Block3
        std::vector<Block3Activate> packets;
        std::size_t round; // how often a Block3 with walls has been taken so far
    };

    void seedFill();
    void runFillLoop(ProgressRange progress);
    void work(ProgressRange progress);
    void loadBlock3(Context& context, std::size_t number) const;
    void runBlock3(Context& context, std::size_t number);
    std::optional<Assignment> takePendingBlock3();
    void publishActivations(Context& context, std::size_t number);
    void abandon();

    std::size_t mixedCount_ = 0;

    Mutex mutex_; // for the members below
    ConditionVariable changed_;
    std::map<std::size_t, std::vector<Block3Activate>> pending_;
    std::vector<std::size_t> busy_;
    std::size_t rounds_ = 0;
    bool abandoned_ = false;
};

} // namespace kelvane
