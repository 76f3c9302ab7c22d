// What decides where a support may go: the parameters, in the units in which they are compared, and the models that
// stand in the way. Only read while a support grows.
#pragma once

#include "kvcore/slicing/blockstorage/containersset.h"
#include "kvcore/supports/settings.h"
#include "kvcore/supports/shapes/segmentdesc.h"
#include "kvcore/supports/struct/downdirections.h"

namespace kelvane {

// Sizes and heights are voxels; a radius has three components because voxels are not cubes.
struct BuilderLimits {
    Float3 voxelsPerMm, mmPerVoxel;
    Float3 stubRadius, tipRadius, bodyRadius, footRadii, clearance;
    float plateZ;
    float footLevel; // where a body ends in its foot
    float minPointLevel, joinLevel;
    float stemLimit, bodyLimit, manualLimit; // the z of a unit direction at each angle from straight down
    float maxStubDrop;
    Float2 halfBuildArea;
};

BuilderLimits computeBuilderLimits(const SupportsParameters& parameters, std::int32_t plateZ);

struct GrowthRules {
    const ContainersSet& models;
    SupportsParameters parameters;
    BuilderLimits limits;
    std::shared_ptr<const DownDirections> directions;

    Float3 toVoxels(float mm) const { return limits.voxelsPerMm * mm; }
    float distanceMm(Float3 from, Float3 to) const { return length((to - from) * limits.mmPerVoxel); }

    // Whether the segment stays inside the build area and touches no model.
    bool hasRoomFor(const SegmentDesc& segment) const;
    // The same, and it reaches no further into the plate than its clearance.
    bool testSegment(const SegmentDesc& segment) const;
};

} // namespace kelvane
