/*
 * Shares the triangles out in batches among one worker per thread. A worker scales corners to
 * voxels, cuts each triangle into small pieces, warps the pieces and rasterizes them through its
 * own leaf cache. The caches are flushed once the parallel loop has ended, so the volume is
 * complete only after that last step.
 */
#include "kvcore/slicing/main/rasterizer.h"

#include "kvcore/slicing/main/subdivision.h"
#include "kvcore/utils/parallel.h"

#include <deque>

namespace kelvane {
namespace {

constexpr std::size_t kTrianglesPerRead = 256;

// What the threads share.
struct RasterJob {
    // The job only refers to its inputs, so it must not outlive the call that made it.
    const TransformedTriangleStream& triangles;
    ContainersSet& volume;
    const Double3 voxelsPerMm;
    const QuadraticWarp& warp;
    const CancelFlag& cancel;
    // Initialised from the volume, so it has to stay declared after it.
    const VoxelBox box = volume.box();
    // On a cache line of its own, so that threads fighting for the lock do not slow down those
    // reading the fields above.
    alignas(64) Mutex mergeLock;
};

// Used by one thread at a time: the stack of pending pieces has no lock.
class RasterWorker {
public:
    explicit RasterWorker(RasterJob& job)
        : job_(job), cache_(job.volume.level1, job.mergeLock), pieces_(job.box, job.warp)
    {
    }

    void rasterize(std::size_t first, std::size_t end)
    {
        Float3 buffer[3 * kTrianglesPerRead];
        // Cancelling is noticed between reads as well as between pieces. A run of 600 triangles is
        // read as 256, 256 and 88.
        for (; first < end && !job_.cancel; first += kTrianglesPerRead) {
            const std::span corners(buffer, 3 * std::min(end - first, kTrianglesPerRead));
            job_.triangles.read(first, corners);
            for (std::size_t at = 0; at < corners.size(); at += 3)
                rasterizeInPieces({inVoxels(corners[at]), inVoxels(corners[at + 1]), inVoxels(corners[at + 2])});
        }
    }

    void flushCache() { cache_.flush(); }

private:
    static Double3 checked(Double3 point)
    {
        throwIfFailed(checkVoxelRange(point));
        return point;
    }

    Double3 inVoxels(Float3 point) const { return checked(point.as<double>() * job_.voxelsPerMm); }

    // The warp moves x and y only. Its result is checked again, since it can push a point out of
    // the range that the unwarped one was in.
    Double3 warped(Double3 point) const
    {
        const Double2 moved = warpPoint(job_.warp, point.xy());
        return checked({moved.x, moved.y, point.z});
    }

    // Cuts first and warps afterwards: the warp bends straight lines, so moving just the three
    // corners of a large triangle would miss the curve between them.
    void rasterizeInPieces(const VoxelTriangle& triangle)
    {
        pieces_.push(triangle);
        while (const std::optional<VoxelTriangle> piece = pieces_.rasterSubdivideTriangle()) {
            if (job_.cancel)
                return;
            rasterizeTriangle({warped((*piece)[0]), warped((*piece)[1]), warped((*piece)[2])}, job_.box, cache_);
        }
    }

    const RasterJob& job_;
    LeafCache cache_;
    TriangleSubdivider pieces_;
};

// Long runs of triangles share their leaves in one cache; a mesh of a few large triangles still occupies every thread.
std::size_t batchSizeFor(std::size_t triangleCount)
{
    // With 8 threads, 100000 triangles make batches of 195 and ten million hit the limit of 4096.
    // Below 512 triangles the quotient is 0, which the lower bound raises to 1.
    constexpr std::size_t kBatchesPerThread = 64, kLargestBatch = 4096;
    return std::clamp<std::size_t>(triangleCount / (kBatchesPerThread * maxThreads()), 1, kLargestBatch);
}

void reportRamUsage(const MemoryStats& stats)
{
    constexpr double kKilo = 1024, kMega = kKilo * kKilo, kGiga = kKilo * kMega;
    const auto allocated = double(stats.bytesAllocated);
    const auto [unit, name] = allocated < kMega   ? std::pair{kKilo, "kbytes"}
                              : allocated < kGiga ? std::pair{kMega, "MB"}
                                                  : std::pair{kGiga, "GB"};
    logVerbose("Rasterized successfully, RAM usage: %zu elements, %.2f %s total, %.2f %s used", stats.count,
               allocated / unit, name, double(stats.bytesUsed) / unit, name);
}

} // namespace

Status rasterizeTriangles(const TransformedTriangleStream& triangles, ContainersSet& volume, Double3 voxelsPerMm,
                          const QuadraticWarp& warp, ProgressRange progress, const CancelFlag& cancel)
try {
    RasterJob job{triangles, volume, voxelsPerMm, warp, cancel};
    // A deque does not move its elements as it grows, so workers need not be movable.
    std::deque<RasterWorker> workers;
    for (int worker = 0; worker < maxThreads(); ++worker)
        workers.emplace_back(job);

    // Without triangles the batch size is still 1 and there are no batches, so the division for
    // the progress is never reached.
    const std::size_t total = triangles.triangleCount(), batchSize = batchSizeFor(total);
    parallelFor(ceilDiv(total, batchSize), [&](std::size_t batch, int worker) {
        const std::size_t first = batch * batchSize;
        workers[worker].rasterize(first, std::min(first + batchSize, total));
        // Only one worker reports, which keeps the calls on one thread at a time; the factor 0.99
        // leaves the end for after the flush.
        if (worker == 0 && first > 0 && !cancel)
            reportProgress(progress, 0.99 * double(first) / double(total));
    });
    if (cancel)
        return kCancelled;

    for (RasterWorker& worker : workers)
        worker.flushCache();
    reportRamUsage(volume.level1.getMemoryStats());
    reportProgress(progress, 1);
    return kOk;
} catch (const std::bad_alloc&) {
    return kOutOfMemory; // for the task to report
}
KV_GUARD

} // namespace kelvane
