#include "kvcore/slicing/save/kompressor.h"

#include "kvcore/image/pngcodec.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/parallel.h"

#include <atomic>

namespace kelvane {
namespace {

// The second half of a batch draws its key layer again. That costs less than the idle threads at the end of a run of
// whole batches would.
constexpr std::int32_t kLayersPerTask = kLayersPerBatch / 2;

Status encodeFrame(const Image8& image, Frame& frame)
{
    frame.clear();
    return image.isEmpty() ? kOk : writeGrayscale(frame, image);
}

// A layer's failure is logged under the step that it fails in: drawing it from the voxels, where a volume reduced in z
// collects several voxel layers into one, or filtering and encoding it as a frame of its batch.
const char* drawingStep(const Downsampler& source)
{
    return source.factors().z > 1 ? "collectLayers" : "processLayers";
}

constexpr const char* kFramingStep = "haveBatch";

} // namespace

struct Kompressor::Workspace {
    Image8 key;
    Image8 delta;
    EdgeDetector detector;
    Frame frame;
};

Kompressor::Kompressor(const EdgeFilterOptions& options, std::int32_t layerOffset)
    : options_(options),
      firstFilteredLayer_(options.startLayer > 0 ? std::int64_t(options.startLayer) + 1 + layerOffset : 0)
{
}

Kompressor::~Kompressor() = default;

Status Kompressor::run(const Downsampler& source, iSlicesSink& sink, ProgressRange progress)
{
    workspaces_.resize(std::size_t(maxThreads()));
    std::vector<Status> results(source.layerCount() / kLayersPerTask, kOk);
    std::atomic<std::size_t> failedTask = results.size();

    reportProgress(progress, 0);
    parallelFor(results.size(), [&](std::size_t task, int worker) {
        if (task > failedTask)
            return;
        if (worker == 0)
            reportProgress(progress, double(task) / results.size());
        results[task] = kompressLayers(source, std::int32_t(task) * kLayersPerTask, sink, workspaces_[worker]);
        if (failed(results[task]))
            failedTask = task;
    });
    for (const Status result : results)
        KV_CHECK(result);
    reportProgress(progress, 1);
    return kOk;
}

Status Kompressor::kompressLayers(const Downsampler& source, std::int32_t first, iSlicesSink& sink,
                                  Workspace& work) const
{
    KV_PROPAGATE(drawLayer(source, keyLayerOf(first), work.detector, work.key));
    // Against a black key, a layer is its own delta.
    const bool blackKey = work.key.isEmpty();
    for (std::int32_t layer = first; layer < first + kLayersPerTask; ++layer) {
        if (!isKeyLayer(layer)) {
            KV_PROPAGATE(drawLayer(source, layer, work.detector, work.delta));
            if (!blackKey)
                work.delta ^= work.key;
        }
        KV_CHECK_AS(kFramingStep, encodeFrame(isKeyLayer(layer) ? work.key : work.delta, work.frame));
        sink.haveFrame(layer, work.frame);
    }
    return kOk;
}

Status Kompressor::drawLayer(const Downsampler& source, std::int32_t layer, EdgeDetector& detector, Image8& image) const
{
    KV_CHECK_AS(drawingStep(source), source.getSingleLayer(layer, image));
    if (layer >= firstFilteredLayer_)
        KV_CHECK_AS(kFramingStep, detector.apply(image, options_));
    return kOk;
}

} // namespace kelvane
