/*
 * Converts the host's packed parameter record into slicer settings, and collects the models of a
 * job. Both ways of adding a mesh end in the same check, which throws before anything is stored,
 * so a refused mesh leaves the list as it was.
 */
#include "kvcore/slicing/main/modelslicer.h"

#include "kvcore/config/environment.h"

namespace kelvane {

SlicerSettings SlicerSettings::from(const SlicingParameters& parameters)
{
    const auto* bytes = reinterpret_cast<const std::byte*>(&parameters);
    // The layer thickness is rounded to whole micrometres: a numerator of 20 gives 50, and 30
    // gives 33.
    SlicerSettings settings{
        .resolution = {parameters.densityX, parameters.densityY, parameters.zNumerator / parameters.zDivisor},
        .mode = {parameters.downsampleMode},
        .supportSegmentMode = parameters.supportSegmentMode,
        .calibrationGrid = loadCalibrationGrid(bytes + offsetof(SlicingParameters, calibrationGrid)),
        .layerMicrons = std::uint32_t(roundToEven(1000 / parameters.zNumerator))};
    // A member of a packed record cannot be bound to the reference of its own assignment operator.
    std::memcpy(&settings.edgeFilter, bytes + offsetof(SlicingParameters, edgeFilter), sizeof settings.edgeFilter);
    return settings;
}

CModelSlicer::CModelSlicer() : buildSize_(environment().buildSize()) {}

void CModelSlicer::addMesh(const SceneNode& node)
{
    addMesh(ModelSliceInput::from(node, true));
}

void CModelSlicer::addMesh(ModelSliceInput model)
{
    if (!model.mesh || model.mesh->topology != Topology::TriangleList)
        throw std::runtime_error("This mesh contains no triangles");
    models_.push_back(std::move(model));
}

} // namespace kelvane
