// Support parameters that suit the default printer, as a host would send them.
#pragma once

#include <kelvane/records/supports.h>

namespace kelvane::test {

// In x and y, 40 voxels per mm match the tiny printer's 320 pixels over 8 mm; with 20 layers per
// mm a voxel is 0.025 mm wide and 0.05 mm high. The calibration grid is regular: nine points row
// by row, x running fastest, in steps of a half from 0 to 1. Designated initialisers must keep the
// order in which the record declares its fields.
constexpr SupportsParameters defaultSupportsParameters()
{
    return {
        .voxelsPerMmX = 40,
        .voxelsPerMmY = 40,
        .layersPerMm = 20,
        .layersPerVoxel = 1,
        .calibrationGrid = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}},
        .overhangReach = 0.1f,
        .areaSpacing = 1.5f,
        .minPointDistance = 1,
        .headLength = 0.15f,
        .reserved0 = 0,
        .coneRatio = 0.8f,
        .coneLength = 0.5f,
        .tipRadius = 0.35f,
        .bodyRadius = 0.45f,
        .footRadiusX = 1.5f,
        .footRadiusY = 1.5f,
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
        .meshDetail = 0.1f};
}

// Rings under whatever faces down within 60 degrees and lies lower than `height` above the plate.
constexpr RingSupportParameters defaultRingParameters(float height = 2.5f)
{
    // Only the height varies by caller; its default is ten times `stepHeight`.
    return {.height = height,
            .overhangAngle = 60,
            .lift = 0.1f,
            .flareWidth = 0.6f,
            .simplificationTolerance = 0.5f,
            .stepHeight = 0.25f,
            .wallSegmentLength = 0.5f,
            .flareExponent = 2};
}

} // namespace kelvane::test
