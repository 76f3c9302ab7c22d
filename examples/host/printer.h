// The printer of this example and how it is to print. Lengths are millimetres, angles degrees.
#pragma once

#include <kelvane/kelvane.h>

// Width and height in pixels. Their ratio must match that of the build area, because one density
// serves both axes: 1920 / 48 and 1080 / 27 are both 40 pixels per mm.
inline constexpr std::int32_t kProjector[2] = {1920, 1080};
// In the order x, y, z. The plate's height, the largest scale of a model and the camera all follow
// from these values.
inline constexpr double kBuildSize[3] = {48, 27, 80};
inline constexpr double kPixelsPerMm = kProjector[0] / kBuildSize[0];
// Makes layers of 50 microns, or 1600 over the full build height.
inline constexpr double kLayersPerMm = 20;

// How far above the plate a model hangs on its supports.
inline constexpr float kLift = 4;

// A projector without distortion.
#define CALIBRATION                                                                                                    \
    {                                                                                                                  \
        {0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1},                              \
        {                                                                                                              \
            1, 1                                                                                                       \
        }                                                                                                              \
    }

// Layers per mm are given as a fraction, here 20 / 1.
inline constexpr kelvane::SlicingParameters kSlicing{
    .densityX = kPixelsPerMm,
    .densityY = kPixelsPerMm,
    .zNumerator = kLayersPerMm,
    .zDivisor = 1,
    .downsampleMode = 4,
    .calibrationGrid = CALIBRATION,
};

// Densities and calibration are the same as in kSlicing, so supports are computed on the grid that
// is later sliced. Designated initialisers must keep the order in which the struct declares its
// members.
inline constexpr kelvane::SupportsParameters kSupports{
    .voxelsPerMmX = kPixelsPerMm,
    .voxelsPerMmY = kPixelsPerMm,
    .layersPerMm = kLayersPerMm,
    .layersPerVoxel = 1,
    .calibrationGrid = CALIBRATION,
    .overhangReach = 0.1f,
    .areaSpacing = 2,
    .minPointDistance = 1.5f,
    .headLength = 0.15f,
    .coneRatio = 0.8f,
    .coneLength = 0.5f,
    .tipRadius = 0.3f,
    .bodyRadius = 0.4f,
    .footRadiusX = 1.2f,
    .footRadiusY = 1.2f,
    .footRadiusZ = 0.5f,
    .stubLength = 0.2f,
    .headFraction = 0.5f,
    .stemProbeDistance = 1.5f,
    .minJoinDistance = 1,
    .maxJoinDistance = 3,
    .routeStep = 1,
    .clearanceRadius = 0.1f,
    .maxLinkLength = 4,
    .maxStubDrop = 3,
    .minPointHeight = 0.3f,
    .joinHeight = 2,
    .stemAngle = 50,
    .bodyAngle = 35,
    .manualAngle = 80,
    .meshDetail = 0.1f,
};

#undef CALIBRATION

// On this printer's grid the height comes to 6 layers, the pitch to 80 pixels and the width to 16.
inline constexpr kelvane::LatticeParameters kLattice{.height = 0.3f, .pitch = 2, .width = 0.4f, .margin = 0.5f};
