// Loads a support-points file into a job whose models have been voxelised.
#pragma once

#include "kvcore/supports/file/storedpoints.h"
#include "kvcore/utils/streams.h"

namespace kelvane {

struct SupportsContext;

struct LoadPointsOptions {
    bool keepExisting = false; // add to the supports that are there
    bool acceptOldVersions = false;
};

// The whole file is read and checked first, so a damaged one leaves the job as it was. The trees' meshes are left to
// the caller. A ring whose model is the old id of no pair keeps its id.
Status loadPoints(SupportsContext& context, iStreamForRead& stream, std::span<const ModelIdPair> pairs,
                  LoadPointsOptions options);

} // namespace kelvane
