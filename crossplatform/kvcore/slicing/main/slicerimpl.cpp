/*
 * Drives the stages that turn meshes into a solid volume. Rasterizing checks the inputs, sizes the
 * containers from bounds clipped to the plate, notes where they lie in pixels and sets the surface
 * voxels; filling then closes what those surfaces enclose, so it has to come second. The same two
 * stages can also run on a volume of the caller's, with this slicer's settings and warp but
 * without touching its own containers.
 */
#include "kvcore/slicing/main/slicerimpl.h"

#include "kvcore/config/environment.h"
#include "kvcore/slicing/fill/floodfill.h"
#include "kvcore/slicing/fill/floodfill2.h"
#include "kvcore/slicing/main/rasterizer.h"
#include "kvcore/slicing/save/savebits.h"
#include "kvcore/utils/scopedtimer.h"

namespace kelvane {
namespace {

using VolumeFill = std::conditional_t<std::is_same_v<BlockKeys, SparseKeys>, FloodFill2, FloodFill>;

// The kind of fill is picked at compile time to match the block keys of the storage.
Status fillVolume(ContainersSet& volume, ProgressRange progress)
{
    const ScopedTimer timer("Fill");
    logDebug("Filling the volume…");
    KV_CHECK_AS("fill1", VolumeFill(volume).Run(progress));
    reportProgress(progress, 1);
    logDebug("Filled OK.");
    return kOk;
}

} // namespace

Status CSlicerImpl::rasterize1(const std::optional<Box>& supportsBox, ProgressRange progress, const CancelFlag& cancel)
{
    const ScopedTimer timer("Rasterizing");
    TransformedTriangleStream triangles;
    for (const ModelSliceInput& model : models())
        triangles.add(model.mesh, model.transform);

    // The order matters from here: the checks keep unusable densities and transforms away from the
    // bounds, and the corners are placed from the origin that the containers have only once they
    // are sized.
    const Box sceneBounds = triangles.getSceneBounds();
    KV_CHECK(checkInputs(sceneBounds, supportsBox));
    const Box bounds = volumeBounds(sceneBounds, supportsBox);
    KV_CHECK(containers_.initSize(bounds, settings.voxelsPerMm()));
    placeCorners(bounds);

    const Int3 size = getGridSize();
    logInfo("Starting, total volume { %i x %i x %i } voxels", size.x, size.y, size.z);
    return rasterizeTriangles(triangles, containers_, settings.voxelsPerMm(), warp(), progress, cancel);
}

Status CSlicerImpl::fill1(ProgressRange progress)
{
    return fillVolume(containers_, progress);
}

Status CSlicerImpl::voxelizeMeshes(const TransformedTriangleStream& meshes, ContainersSet& volume) const
{
    // Nothing sets this flag, so the rasterizer runs to its end or fails.
    const CancelFlag never = false;
    KV_PROPAGATE(rasterizeTriangles(meshes, volume, settings.voxelsPerMm(), warp(), {}, never));
    return fillVolume(volume, {});
}

Status CSlicerImpl::dbgSaveRasterized(const Path& folder) const
{
    KV_CHECK(ensureDirectory(folder));
    return writeBits(containers_.level1, containers_.box().origin.z, folder);
}

Status CSlicerImpl::dbgSaveUpsampled(const Path& folder) const
{
    KV_CHECK(ensureDirectory(folder));
    return writeBits(containers_, folder);
}

Status CSlicerImpl::checkInputs(const Box& sceneBounds, const std::optional<Box>& supportsBox) const
{
    // The test for a positive density also refuses a mode with a factor of 0, such as 0x20 with
    // its low nibble of 0. Later steps divide by these factors.
    const Double3 density = settings.voxelsPerMm();
    if (!isFinite(density) || std::min({density.x, density.y, density.z}) <= 0 || !isFinite(settings.calibrationGrid))
        return kInvalidArg;
    if (!std::ranges::all_of(models(), [](const ModelSliceInput& model) { return isFinite(model.transform); }))
        return kInvalidArg;
    if (supportsBox && !(isFinite(supportsBox->min) && isFinite(supportsBox->max)))
        return kInvalidArg;
    // An empty box has no corners worth checking, and a job may consist of supports alone.
    if (sceneBounds.empty())
        return kOk;
    // Two opposite corners are enough: the densities are positive, so every other point of the box
    // scales to somewhere between them.
    KV_PROPAGATE(checkVoxelRange(sceneBounds.min.as<double>() * density));
    return checkVoxelRange(sceneBounds.max.as<double>() * density);
}

// The plate bounds the volume on five sides; a model may be as tall as it likes.
Box CSlicerImpl::volumeBounds(const Box& sceneBounds, const std::optional<Box>& supportsBox) const
{
    const Float3 half = (buildSize() / 2).as<float>();
    Box bounds;
    if (!sceneBounds.empty()) {
        // Far from the plate the warp folds back on itself, so corners out there would say nothing about the model.
        const Float3 reach{3 * half.x, 3 * half.y, FLT_MAX};
        // On a plate 200 mm wide the reach is 300 mm either way, so a corner at 5000 counts as
        // 300. Height is left alone, as the warp does not change it.
        const auto nearPlate = [&](Float3 corner) { return min(max(corner, -reach), reach); };
        bounds = warpBounds(warp(), settings.voxelsPerMm(), {nearPlate(sceneBounds.min), nearPlate(sceneBounds.max)});
    }
    if (supportsBox)
        bounds.add(supportsBoxInMm(*supportsBox));
    // The build volume is centred on the origin, so its lower z bound is minus half the height,
    // while the upper one stays open.
    return {max(bounds.min, -half), min(bounds.max, {half.x, half.y, FLT_MAX})};
}

// Supports are grown at the resolution of the preview.
Box CSlicerImpl::supportsBoxInMm(const Box& supportsBox) const
{
    const PrinterGeometry& printer = environment().geometry;
    const Double3 toPreview{double(printer.previewWidth) / printer.projectorWidth,
                            double(printer.previewHeight) / printer.projectorHeight, 1};
    // If the preview has half the projector's width, 20 pixels per millimetre become 10, and a
    // support voxel is 0.1 mm wide. The half turn below then leads from the frame of the models to
    // that of the voxels.
    const Double3 mmPerVoxel = Double3::all(1) / (settings.resolution * toPreview);
    return transformAabb(supportsBox, kHalfTurn * Matrix::scaling(mmPerVoxel.as<float>()));
}

void CSlicerImpl::placeCorners(const Box& bounds)
{
    const Int3 origin = containers_.box().origin, factors = settings.mode.factors();
    // Division must round down, because the origin can be negative: -5 with a factor of 4 lies in
    // pixel -2 and gives an offset of 2, where truncation would give 1.
    offset_ = -Int3{floorDiv(origin.x, factors.x), floorDiv(origin.y, factors.y), floorDiv(origin.z, factors.z)};

    // Half a pixel outwards makes rounding to the nearest take in every pixel touched in x and y:
    // 3.2 becomes 2.7 and then 3, while 7.4 becomes 7.9 and then 8. Layers are rounded without it.
    const Double3 halfPixel{0.5, 0.5, 0};
    minCorner_ = offset_ + nearestVoxel(bounds.min.as<double>() * settings.resolution - halfPixel);
    maxCorner_ = offset_ + nearestVoxel(bounds.max.as<double>() * settings.resolution + halfPixel);
}

} // namespace kelvane
