#include "kvcore/slicing/main/rasterizer.h"

#include "kvcore/slicing/main/triangleraster.h"
#include "kvcore/utils/parallel.h"

#include <deque>

namespace kelvane {
namespace {

// Only corners are warped, so edges are kept short enough to follow the warp's curve.
constexpr double kLongestEdge = 24;

constexpr std::size_t kTrianglesPerRead = 256;

// A box in voxels, with fractions.
struct Region {
    Double3 low;
    Double3 high;

    bool touches(const VoxelTriangle& t) const
    {
        const Double3 least = min(min(t[0], t[1]), t[2]), most = max(max(t[0], t[1]), t[2]);
        return least.x <= high.x && least.y <= high.y && least.z <= high.z && most.x >= low.x && most.y >= low.y &&
               most.z >= low.z;
    }
};

// Where a triangle must lie, before the warp, to set a voxel of the box. No calibration moves a point by more than the
// plate's size; within that distance the warp's displacement is a Bezier patch too, and bounded by its control points.
Region unwarpedReach(const VoxelBox& box, const QuadraticWarp& warp)
{
    const Double2 plate = warp.offset * 2;
    Double2 displacement;
    for (std::size_t index = 0; index < kIdentityGrid.size(); ++index) {
        const Double2 moved = warp.control[index] - (kIdentityGrid[index].as<double>() * plate - warp.offset);
        displacement = max(displacement, max(moved, -moved));
    }
    const Double2 farthest = max(-box.origin, box.end).xy().as<double>() + plate;
    const double extrapolationGain = square(2 * farthest.x / plate.x) * square(2 * farthest.y / plate.y);
    const Double2 shift = min(displacement * extrapolationGain, plate);
    const Double3 margin{shift.x + 2, shift.y + 2, 2};
    return {box.origin.as<double>() - margin, box.end.as<double>() + margin};
}

// Halves the triangle across its longest edge in x and y, the first of equals, unless that is short enough.
bool splitLongestEdge(VoxelTriangle& triangle, std::vector<VoxelTriangle>& pending)
{
    int longest = -1;
    double longestSquared = square(kLongestEdge);
    for (int edge = 0; edge < 3; ++edge) {
        if (const double squared = lengthSquared(triangle[(edge + 1) % 3].xy() - triangle[edge].xy());
            squared > longestSquared) {
            longest = edge;
            longestSquared = squared;
        }
    }
    if (longest < 0)
        return false;
    const int next = (longest + 1) % 3;
    const Double3 middle = (triangle[longest] + triangle[next]) / 2;
    pending.emplace_back(triangle)[next] = middle;
    triangle[longest] = middle;
    return true;
}

// What the threads share.
struct RasterJob {
    const TransformedTriangleStream& triangles;
    ContainersSet& volume;
    const Double3 voxelsPerMm;
    const QuadraticWarp& warp;
    const CancelFlag& cancel;
    const Region reach = unwarpedReach(volume.box(), warp);
    const VoxelBox box = volume.box();
    alignas(64) Mutex mergeLock;
};

class RasterWorker {
public:
    explicit RasterWorker(RasterJob& job) : job_(job), cache_(job.volume.level1, job.mergeLock) {}

    void rasterize(std::size_t first, std::size_t end)
    {
        Float3 buffer[3 * kTrianglesPerRead];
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

    Double3 warped(Double3 point) const
    {
        const Double2 moved = warpPoint(job_.warp, point.xy());
        return checked({moved.x, moved.y, point.z});
    }

    void rasterizeInPieces(VoxelTriangle piece)
    {
        while (!job_.cancel.load(std::memory_order_relaxed)) {
            if (job_.reach.touches(piece)) {
                if (splitLongestEdge(piece, pending_))
                    continue;
                rasterizeTriangle({warped(piece[0]), warped(piece[1]), warped(piece[2])}, job_.box, cache_);
            }
            if (pending_.empty())
                return;
            piece = pending_.back();
            pending_.pop_back();
        }
    }

    const RasterJob& job_;
    LeafCache cache_;
    std::vector<VoxelTriangle> pending_;
};

// Long runs of triangles share their leaves in one cache; a mesh of a few large triangles still occupies every thread.
std::size_t batchSizeFor(std::size_t triangleCount)
{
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
    std::deque<RasterWorker> workers;
    for (int worker = 0; worker < maxThreads(); ++worker)
        workers.emplace_back(job);

    const std::size_t total = triangles.triangleCount(), batchSize = batchSizeFor(total);
    parallelFor(ceilDiv(total, batchSize), [&](std::size_t batch, int worker) {
        const std::size_t first = batch * batchSize;
        workers[worker].rasterize(first, std::min(first + batchSize, total));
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
}
KV_GUARD

} // namespace kelvane
