// What a slicing job is made of: its settings and its models.
#pragma once

#include "kvcore/config/warp.h"
#include "kvcore/mesh/modelsliceinput.h"
#include "kvcore/slicing/main/downsamplemode.h"

#include <kelvane/records/slicing.h>

namespace kelvane {

struct SlicerSettings {
    // Takes the values as they come; rasterize1 refuses those that it cannot work with.
    static SlicerSettings from(const SlicingParameters& parameters);

    Double3 resolution; // pixels and layers per millimetre
    DownsampleMode mode;
    std::uint8_t supportSegmentMode = 0;
    CalibrationGrid calibrationGrid = kIdentityGrid;

    // Only carried for the layer set.
    std::uint32_t layerMicrons = 0;
    EdgeFilterOptions edgeFilter;

    Double3 voxelsPerMm() const { return resolution * mode.factors().as<double>(); }
};

class CModelSlicer {
public:
    SlicerSettings settings;

    // Throws std::runtime_error unless the node shows a triangle list.
    void addMesh(const SceneNode& node);
    // The transform must lead into the frame of the voxels, half a turn from that of the models.
    void addMesh(ModelSliceInput model);

    const std::vector<ModelSliceInput>& models() const { return models_; }

    // In millimetres, as it was when the slicer was made.
    Double3 buildSize() const { return buildSize_; }

    QuadraticWarp warp() const { return {settings.calibrationGrid, settings.voxelsPerMm().xy(), buildSize_.xy()}; }

protected:
    // Throws StatusError(kFail) while there is no application.
    CModelSlicer();
    ~CModelSlicer() = default;

private:
    Double3 buildSize_;
    std::vector<ModelSliceInput> models_;
};

} // namespace kelvane
