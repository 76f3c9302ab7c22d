/*
 * Drives the steps of a support job in their order: the models are sliced into a filled volume,
 * the search finds areas in it, points are placed over these, and supports and meshes grow from
 * the points. The steps hand their results on through `context`, so each needs the one before.
 */
#include "support/supportsjob.h"

#include "kvcore/config/environment.h"
#include "kvcore/slicing/main/slicerimpl.h"
#include "kvcore/supports/find/emplacesupports.h"
#include "kvcore/supports/find/findunsupported.h"
#include "kvcore/utils/failure.h"

namespace kelvane::test {

Matrix onPlate()
{
    // The build volume is centred on the origin, so in one 12.8 mm high the plate lies at z =
    // -6.4.
    return Matrix::translation({0, 0, float(-environment().buildSize().z / 2)});
}

SceneNode& SupportsJob::add(const Triangles& triangles, const Matrix& transform)
{
    // The size is read before the vector grows, so the first model gets id 1. An id is one byte,
    // which keeps them distinct for up to 255 models. The reference outlasts further calls, as the
    // vector holds pointers to the nodes.
    return *models.emplace_back(addModel(scene, triangles, transform, std::uint8_t(models.size() + 1)));
}

void SupportsJob::search()
{
    context.resetForSearch();
    CSlicerImpl slicer;
    slicer.settings.resolution = voxelsPerMm(parameters);
    slicer.settings.mode = {1};
    slicer.settings.calibrationGrid = loadCalibrationGrid(parameters.calibrationGrid);
    for (const auto& model : models)
        slicer.addMesh(ModelSliceInput::from(*model, true));
    throwIfFailed(slicer.rasterize1(std::nullopt, {}, CancelFlag{}));
    throwIfFailed(slicer.fill1({}));

    const VoxelBox box = slicer.getContainers().box();
    const SupportsSettings settings{
        box.origin, box.end, slicer.getMinCorner(), slicer.getMaxCorner(), slicer.getOffset(), plateLevel(parameters),
        parameters};
    // The slicer ends with this function; the search below reads the context's containers and
    // settings, which this call sets up.
    context.setupFromFindTask(settings, slicer.getContainers(), slicer.models());
    throwIfFailed(FindUnsupported::find(context.containers, context.settings, context.areas));
}

Status SupportsJob::grow()
{
    // A failure to place the points throws, so the status returned is that of growing alone.
    throwIfFailed(emplaceSupports(context.settings, context.areas, context.inputPoints));
    return context.generateStructures({});
}

void SupportsJob::generate()
{
    search();
    throwIfFailed(grow());
    throwIfFailed(context.buildMeshesOmp({}));
}

std::size_t SupportsJob::tipCount()
{
    return graph().collectForSaving().points.size();
}

} // namespace kelvane::test
