/*
 * Rasterises segments into a target of leaves and block states, on several threads at once. Each
 * worker has its own SegmentWriter, whose caches share one lock for merging. A segment is scaled
 * and cut into rows of leaves, and a leaf that it reaches is either marked full or given a mask of
 * voxels. The target is complete only after the writers have been flushed and full blocks
 * collapsed.
 */
#include "kvcore/supports/shapes/voxelize.h"

#include "kvcore/slicing/blockstorage/blockcache.h"
#include "kvcore/supports/shapes/segmentspans.h"
#include "kvcore/supports/shapes/supportshape.h"
#include "kvcore/utils/parallel.h"

#include <deque>

namespace kelvane {
namespace {

// One thread's way into the target.
class SegmentWriter {
public:
    SegmentWriter(ContainersSet& target, Mutex& mergeLock)
        : volume_(target.box()), leaves_(target.level1, mergeLock), states_(target.level2, mergeLock)
    {
    }

    void voxelizeSegment(const SupportShape& shape)
    {
        const VoxelBox range = shape.leavesWithin(volume_);
        for (std::int32_t z = range.origin.z; z < range.end.z; z += kLeaf) {
            for (std::int32_t y = range.origin.y; y < range.end.y; y += kLeaf) {
                const VoxelBox row{{range.origin.x, y, z}, {range.end.x, y + kLeaf, z + kLeaf}};
                if (shape.mayReach(row))
                    writeRow(shape, row);
            }
        }
    }

    void flush()
    {
        leaves_.flush();
        states_.flush();
    }

private:
    static constexpr std::int32_t kLeaf = Block1::kSize.x;

    void writeRow(const SupportShape& shape, const VoxelBox& row)
    {
        SegmentSpanList spans;
        shape.traits->rasterizeSpans(shape, spans, row.origin.y, row.origin.z);
        const SegmentSpanList::Interval hull = spans.hull(), core = spans.core();

        Int3 at = row.origin;
        const std::int32_t end = std::min(hull.end, row.end.x);
        // Starts at the leaf that holds the hull's first voxel, but not before the row. With
        // leaves of 8 and a row from 0, a hull from 5 to 30 and a core from 7 to 25 mark the
        // leaves at 8 and 16 full, while those at 0 and 24 get masks.
        for (at.x = std::max(alignDown(hull.start, kLeaf), at.x); at.x < end; at.x += kLeaf) {
            if (at.x >= core.start && at.x + kLeaf <= core.end)
                states_.getBlock(at).markFull(at);
            else if (const VoxelMask voxels = spans.voxelsFrom(at.x); voxels.any())
                addToLeaf(at, voxels);
        }
    }

    // The round end of a segment mostly lies inside the segment before it.
    void addToLeaf(Int3 origin, const VoxelMask& voxels)
    {
        // A leaf that this writer sees as full gains nothing from more bits.
        if (states_.getBlock(origin).stateAt(origin) != BlockState::Full)
            leaves_.getBlock(origin) |= voxels;
    }

    VoxelBox volume_;
    BlockCache<BitsContainer> leaves_;
    BlockCache<Block2Container> states_;
};

} // namespace

void voxelizeSegments(ContainersSet& target, std::span<const SegmentDesc> segments, Float3 scale,
                      ProgressRange progress)
{
    Mutex mergeLock;
    std::deque<SegmentWriter> writers;
    for (int worker = 0; worker < maxThreads(); ++worker)
        writers.emplace_back(target, mergeLock);

    // Segments that follow each other overlap, so they are best merged in one thread's cache.
    constexpr std::size_t kRun = 8;
    // 20 segments make runs of 8, 8 and 4. No segments make no runs, so the division by their
    // number is never reached with zero.
    parallelFor(ceilDiv(segments.size(), kRun), [&](std::size_t run, int worker) {
        const std::size_t first = run * kRun;
        for (const SegmentDesc& segment : segments.subspan(first, std::min(kRun, segments.size() - first)))
            writers[worker].voxelizeSegment(initSupportShapeScaled(segment, scale));
        if (worker == 0)
            reportProgress(progress, double(first) / double(segments.size()));
    });

    // Flushing waits for the parallel loop to end and precedes the collapse, which would otherwise
    // miss blocks still held in the caches.
    for (SegmentWriter& writer : writers)
        writer.flush();
    target.collapseFullBlocks();
    reportProgress(progress, 1);
}

} // namespace kelvane
