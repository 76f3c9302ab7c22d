#include "kvcore/supports/settings.h"

#include "kvcore/config/environment.h"
#include "kvcore/utils/numeric.h"

#include <initializer_list>

namespace kelvane {
namespace {

// Sizes in voxels whose squares and reciprocals stay well within single precision.
constexpr double kSmallestSize = 1e-3;
constexpr double kLargestSize = 1e6;
// In voxels. A route has a node for every step, and a step that is lost in rounding never arrives.
constexpr double kSmallestRouteStep = 0.1;

bool allFinite(std::initializer_list<double> values)
{
    return std::ranges::all_of(values, [](double value) { return std::isfinite(value); });
}

bool hasUsableGrid(const SupportsParameters& p)
{
    for (const double factor : {p.voxelsPerMmX, p.voxelsPerMmY, p.layersPerMm, p.layersPerVoxel})
        if (!std::isfinite(factor) || factor <= 0)
            return false;
    return std::ranges::all_of(p.calibrationGrid, [](const auto& point) { return allFinite({point[0], point[1]}); });
}

bool hasUsableSizes(const SupportsParameters& p)
{
    const Double3 scale = voxelsPerMm(p);
    const auto spansAtLeast = [&](double mm, double voxels) {
        return mm * std::min({scale.x, scale.y, scale.z}) >= voxels &&
               mm * std::max({scale.x, scale.y, scale.z}) <= kLargestSize;
    };
    for (const float size : {p.areaSpacing, p.headLength, p.tipRadius, p.bodyRadius, p.footRadiusX, p.footRadiusY,
                             p.footRadiusZ, p.stubLength, p.stemProbeDistance})
        if (!spansAtLeast(size, kSmallestSize))
            return false;
    return spansAtLeast(p.routeStep, kSmallestRouteStep) && spansAtLeast(p.clearanceRadius, 0) &&
           spansAtLeast(p.overhangReach, 0) && spansAtLeast(std::abs(p.headFraction * p.headLength), 0) &&
           p.coneRatio >= 0;
}

// A host may give any of these a huge value to mean "no limit".
bool hasFiniteLimits(const SupportsParameters& p)
{
    return allFinite({p.minPointDistance, p.coneRatio, p.coneLength, p.minJoinDistance, p.maxJoinDistance,
                      p.maxLinkLength, p.maxStubDrop, p.minPointHeight, p.joinHeight, p.stemAngle, p.bodyAngle,
                      p.manualAngle, p.meshDetail});
}

} // namespace

std::int32_t plateLevel(const SupportsParameters& parameters)
{
    return roundAway(-0.5 * environment().buildSize().z * voxelsPerMm(parameters).z);
}

Status checkSupportsParameters(const SupportsParameters& parameters)
{
    return hasUsableGrid(parameters) && hasUsableSizes(parameters) && hasFiniteLimits(parameters) ? kOk : kInvalidArg;
}

} // namespace kelvane
