// The fixed frame of one support job. Supports live in the voxel grid of its models: the scene turned half a turn
// about the vertical axis, scaled per axis and warped by the projector's calibration, with the origin at the centre
// of the build volume.
#pragma once

#include "kvcore/utils/vector.h"

#include <kelvane/records/supports.h>
#include <kelvane/status.h>

#include <string>

namespace kelvane {

struct SupportsSettings {
    Int3 voxelMin, voxelMax;   // the box of the models' voxel volume; the maximum is exclusive
    Int3 slicerMin, slicerMax; // these three as the layer header of the voxelising run reports them
    Int3 slicerOffset;
    std::int32_t plateZ = 0; // in voxels
    SupportsParameters parameters{};
    std::wstring debugFolder; // empty: no debug pictures
};

constexpr Double3 voxelsPerMm(const SupportsParameters& parameters)
{
    return {parameters.voxelsPerMmX, parameters.voxelsPerMmY, parameters.layersPerMm / parameters.layersPerVoxel};
}

// The z of the current printer's build plate in the voxels of these parameters.
std::int32_t plateLevel(const SupportsParameters& parameters);

// kInvalidArg, without a log line, for parameters with which a job would not end or a shape would not be finite.
// Everything else in the supports requires parameters that have passed. The size field is not looked at.
Status checkSupportsParameters(const SupportsParameters& parameters);

} // namespace kelvane
