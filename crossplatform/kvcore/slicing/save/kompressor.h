// Turns the layers of a volume into frames. Each thread takes a few layers through every step, from the voxels to the
// PNG, so the threads never wait for each other and each works in two images of its own.
#pragma once

#include "kvcore/slicing/downsample2/downsampler.h"
#include "kvcore/slicing/save/edgedetector.h"
#include "kvcore/slicing/save/frames.h"
#include "kvcore/utils/progress.h"

#include <vector>

namespace kelvane {

class Kompressor {
public:
    // `layerOffset` is the layer from which the filter's start layer is counted.
    Kompressor(const EdgeFilterOptions& options, std::int32_t layerOffset);

    ~Kompressor();

    // Hands the frame of every layer to the sink. After a failure, that of the lowest layer is returned. Later runs,
    // of volumes of the same size, work in the memory of the first.
    Status run(const Downsampler& source, iSlicesSink& sink, ProgressRange progress);

private:
    struct Workspace;

    Status kompressLayers(const Downsampler& source, std::int32_t first, iSlicesSink& sink, Workspace& work) const;
    // Leaves an image that is black as it is when the layer is empty. `isBlack` then tells whether it still is.
    Status drawLayer(const Downsampler& source, std::int32_t layer, EdgeDetector& detector, Image8& image,
                     bool& isBlack) const;

    EdgeFilterOptions options_;
    std::int64_t firstFilteredLayer_;
    std::vector<Workspace> workspaces_;
};

} // namespace kelvane
