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

Status encodeFrame(const Image8& image, bool black, Frame& frame)
{
    frame.clear();
    return black ? kOk : writeGrayscale(frame, image);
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
    // Known to be all black, so that an empty layer need not be drawn into it again.
    bool keyIsBlack = false;
    bool deltaIsBlack = false;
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
    KV_PROPAGATE(drawLayer(source, keyLayerOf(first), work.detector, work.key, work.keyIsBlack));
    // Against a black key, a layer is its own delta.
    work.keyIsBlack = work.keyIsBlack || work.key.isEmpty();
    for (std::int32_t layer = first; layer < first + kLayersPerTask; ++layer) {
        if (!isKeyLayer(layer)) {
            KV_PROPAGATE(drawLayer(source, layer, work.detector, work.delta, work.deltaIsBlack));
            if (!work.keyIsBlack) {
                work.delta ^= work.key;
                work.deltaIsBlack = false;
            }
            work.deltaIsBlack = work.deltaIsBlack || work.delta.isEmpty();
        }
        const bool key = isKeyLayer(layer);
        KV_CHECK_AS(kFramingStep,
                    encodeFrame(key ? work.key : work.delta, key ? work.keyIsBlack : work.deltaIsBlack, work.frame));
        sink.haveFrame(layer, work.frame);
    }
    return kOk;
}

// The filter keeps a black image black, and is still asked, so that it refuses the options it does not know.
Status Kompressor::drawLayer(const Downsampler& source, std::int32_t layer, EdgeDetector& detector, Image8& image,
                             bool& isBlack) const
{
    if (!isBlack || image.size() != source.imageSize() || !source.isLayerEmpty(layer)) {
        KV_CHECK_AS(drawingStep(source), source.getSingleLayer(layer, image));
        isBlack = false;
    }
    if (layer >= firstFilteredLayer_)
        KV_CHECK_AS(kFramingStep, detector.apply(image, options_));
    return kOk;
}

} // namespace kelvane
