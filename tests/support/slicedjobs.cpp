/*
 * Runs test solids through the slicer, and can then add a support by hand to the finished volume,
 * without searching for places or growing anything.
 */
#include "support/slicedjobs.h"

#include "kvcore/slicing/blockstorage/supportscontainersset.h"
#include "support/slicerjob.h"
#include "support/volumes.h"

namespace kelvane::test {

std::unique_ptr<CSlicerImpl> sliceSolid(const Triangles& solid, const SlicingParameters& parameters)
{
    return solidify(solid, SlicerSettings::from(parameters));
}

Triangles smallTetrahedron()
{
    // From z = 0.93 to 1.9, at 20 layers per mm, it spans 18.6 to 38, so layers 18 to 37 above the
    // centre.
    const Float3 a{-2.9f, -0.3f, 0.93f}, b{-0.2f, -0.4f, 1.1f}, c{-1.1f, -2.1f, 1.02f}, d{-0.7f, -0.9f, 1.9f};
    return {{a, b, c}, {a, d, b}, {b, d, c}, {c, d, a}};
}

void addSupport(CSlicerImpl& slicer, const VoxelBox& stem, const VoxelBox& tip)
{
    ContainersSet& models = slicer.getContainers();
    const auto inVoxels = [&](const VoxelBox& box) {
        const Int3 factors = slicer.settings.mode.factors();
        // With a factor of 4, pixels 10 to 12 become voxels 40 to 48 past the origin of the
        // models' box.
        return VoxelBox{models.box().origin + box.origin * factors, models.box().origin + box.end * factors};
    };
    auto supports = std::make_shared<SupportsContainersSet>();
    throwIfFailed(supports->initSize(models));
    addBox(supports->tips, inVoxels(tip));
    addBox(supports->all, inVoxels(stem));
    // The tips must join `all` before `all` joins the models, or the models' volume would lack
    // them.
    throwIfFailed(supports->all.combine(supports->tips));
    throwIfFailed(models.combine(supports->all));
    slicer.getSupportsContainers() = std::move(supports);
}

} // namespace kelvane::test
