// A segment prepared for geometric queries, and the traits that answer them for each kind of segment.
// The traits work in normalised space, (p - a) / radii, where the ellipsoid at `a` is the unit ball at the origin.
// Nothing here allocates or keeps state, so any thread may ask.
#pragma once

#include "kvcore/slicing/blockstorage/blocks.h"
#include "kvcore/supports/shapes/segmentdesc.h"
#include "kvcore/utils/box.h"

namespace kelvane {

class iSegmentTraits;
struct SegmentSpanList;

struct SupportShape {
    SegmentDesc desc;
    const iSegmentTraits* traits = nullptr;
    Box bounds;
    Float3 inverseRadii;
    Float3 axis; // `b` in normalised space

    // The axis of a capsule or cone as the rows of voxels, which run along x, see it.
    struct Sweep {
        float length = 0;
        float cosine = 0, sine = 0; // of the angle between the axis and a row
        Float2 heading;             // the unit direction of the axis in (y, z)
        float slope = 0;            // how the radius changes along the axis
    } sweep;

    // The whole leaves within a volume's box that the shape's spans can reach; empty for a shape that is not finite.
    VoxelBox leavesWithin(const VoxelBox& volume) const;

    // False when no span of the shape reaches these voxels.
    bool mayReach(const VoxelBox& voxels) const;
};

class iSegmentTraits {
public:
    virtual Box computeBounds(const SupportShape& shape) const = 0;
    virtual void precompute(SupportShape& shape) const = 0;

    // Finds where the shape covers each of the 8 x 8 rows from (y0, z0) on.
    virtual void rasterizeSpans(const SupportShape& shape, SegmentSpanList& spans, std::int32_t y0,
                                std::int32_t z0) const = 0;

    // Whether a box in normalised space touches the convex hull of the shape's whole ellipsoids; so false means that
    // the shape cannot touch it.
    virtual bool intersectsBox(const SupportShape& shape, const Box& box) const = 0;

protected:
    ~iSegmentTraits() = default;
};

const iSegmentTraits& getSegmentTraits(SegmentKind kind);

SupportShape initSupportShape(const SegmentDesc& desc);

// The same solid in a grid that is `scale` times as fine.
SupportShape initSupportShapeScaled(SegmentDesc desc, Float3 scale);

} // namespace kelvane
