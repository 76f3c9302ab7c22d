/*
 * Prepares segments for the traits that answer geometric queries, and narrows down the voxels
 * worth asking about. initSupportShape fills a shape once; leavesWithin then gives the range of
 * leaves to walk, and mayReach rules out parts of that range.
 */
#include "kvcore/supports/shapes/supportshape.h"

#include "kvcore/utils/numeric.h"

namespace kelvane {
namespace {

// The ends of spans are rounded, by up to a voxel. Across the rows there is only the arithmetic's error to allow for.
constexpr Float3 kSpanMargin{1.25f, 0.25f, 0.25f};

} // namespace

VoxelBox SupportShape::leavesWithin(const VoxelBox& volume) const
{
    if (!isFinite(bounds.min) || !isFinite(bounds.max))
        return {};

    // Clamping in double comes before the rounding to int, so huge bounds cannot overflow it.
    // Along y, bounds from 2.5 to 5.2 inside the volume give origin 3 and an exclusive end of 6.
    VoxelBox voxels;
    for (int i = 0; i < 3; ++i) {
        const auto inVolume = [&](double value) { return std::clamp<double>(value, volume.origin[i], volume.end[i]); };
        voxels.origin[i] = ceilToInt(inVolume(bounds.min[i] - kSpanMargin[i]));
        voxels.end[i] = floorToInt(inVolume(bounds.max[i] + kSpanMargin[i] + 1));
    }
    return voxels.empty() ? VoxelBox{} : wholeBlocks<Block1>(voxels);
}

bool SupportShape::mayReach(const VoxelBox& voxels) const
{
    const Float3 first = voxels.origin.as<float>() - kSpanMargin;
    const Float3 last = (voxels.end - Int3::all(1)).as<float>() + kSpanMargin;
    return traits->intersectsBox(*this, {(first - desc.a) * inverseRadii, (last - desc.a) * inverseRadii});
}

SupportShape initSupportShape(const SegmentDesc& desc)
{
    SupportShape shape{desc, &getSegmentTraits(desc.kind)};
    shape.bounds = shape.traits->computeBounds(shape);
    shape.inverseRadii = Float3::all(1) / desc.radii;
    // precompute comes last, because it is handed the bounds and inverse radii set above.
    shape.traits->precompute(shape);
    return shape;
}

SupportShape initSupportShapeScaled(SegmentDesc desc, Float3 scale)
{
    desc.a = desc.a * scale;
    desc.b = desc.b * scale;
    desc.radii = desc.radii * scale;
    return initSupportShape(desc);
}

} // namespace kelvane
