/*
 * Converts support parameters from millimetres and degrees into voxel sizes, heights and limits on
 * direction, and tests segments against the build area and the models. Both tests prepare a shape
 * and pass it to isClear; testSegment first checks how deep the shape goes into the plate.
 */
#include "kvcore/supports/struct/growthrules.h"

#include "kvcore/config/environment.h"
#include "kvcore/supports/shapes/freespace.h"

namespace kelvane {
namespace {

// The angle is single precision. The cosine is taken in double and then rounded, so that every build gets the same.
float steepnessLimit(float degrees)
{
    const float radians = degrees * 3.1415927f / 180;
    // Straight down is z = -1, so 0 degrees gives -1 and 60 degrees gives about -0.5; a larger
    // angle admits flatter directions.
    return -float(std::cos(double(radians)));
}

bool isClear(const GrowthRules& rules, const SupportShape& shape)
{
    // The build area is centred on the origin. The bounds are compared first, so a segment that
    // leaves the area never costs a rasterisation.
    const Box& bounds = shape.bounds;
    const Float2 half = rules.limits.halfBuildArea;
    return bounds.min.x >= -half.x && bounds.min.y >= -half.y && bounds.max.x <= half.x && bounds.max.y <= half.y &&
           rasterizeSegment(rules.models, shape);
}

} // namespace

BuilderLimits computeBuilderLimits(const SupportsParameters& p, std::int32_t plateZ)
{
    const Double3 exactScale = voxelsPerMm(p);
    const Float3 scale = exactScale.as<float>();
    const auto level = [&](float height) { return height * scale.z + float(plateZ); };
    return {.voxelsPerMm = scale,
            .mmPerVoxel = (Double3::all(1) / exactScale).as<float>(),
            .stubRadius = scale * p.stubLength,
            .tipRadius = scale * p.tipRadius,
            .bodyRadius = scale * p.bodyRadius,
            .footRadii = scale * Float3{p.footRadiusX, p.footRadiusY, p.footRadiusZ},
            .clearance = scale * p.clearanceRadius,
            .plateZ = float(plateZ),
            .footLevel = level(p.bodyRadius),
            .minPointLevel = level(p.minPointHeight),
            .joinLevel = level(p.joinHeight),
            .stemLimit = steepnessLimit(p.stemAngle),
            .bodyLimit = steepnessLimit(p.bodyAngle),
            .manualLimit = steepnessLimit(p.manualAngle),
            .maxStubDrop = p.maxStubDrop * scale.z,
            .halfBuildArea = (environment().buildSize() * exactScale * 0.5).xy().as<float>()};
}

bool GrowthRules::hasRoomFor(const SegmentDesc& segment) const
{
    return isClear(*this, initSupportShape(segment));
}

bool GrowthRules::testSegment(const SegmentDesc& segment) const
{
    const SupportShape shape = initSupportShape(segment);
    // With the plate at 10 and a clearance of 4, the bounds may go down to 5, since 5 + 1 + 4 just
    // reaches 10.
    return limits.plateZ <= shape.bounds.min.z + 1 + limits.clearance.z && isClear(*this, shape);
}

} // namespace kelvane
