// The flood fill of the 32-bit build: one thread works off three stacks, one for each level of the whole volume.
#pragma once

#include "kvcore/slicing/fill/fillcontext.h"
#include "kvcore/slicing/fill/fillstages.h"
#include "kvcore/utils/progress.h"

namespace kelvane {

class FloodFill : FillStages<DenseKeys> {
public:
    explicit FloodFill(BasicContainersSet<DenseKeys>& volume) : FillStages(volume), context_(volume) {}

    // Once for each object.
    Status Run(ProgressRange progress);

private:
    void flood(ProgressRange progress);
    void reportRamUsage();

    FillContext<DenseKeys> context_;
};

} // namespace kelvane
