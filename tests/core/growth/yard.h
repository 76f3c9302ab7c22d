// A builder among obstacles that are boxes of voxels. Tests speak in millimetres, with heights above the plate.
#pragma once

#include "kvcore/supports/struct/supportsbuilder.h"
#include "kvcore/utils/numeric.h"
#include "support/coretest.h"
#include "support/supportsparameters.h"
#include "support/volumes.h"

namespace kelvane::test {

// Set the parameters and obstacles first, then call makeBuilder or makeRules, which work from the
// state at that moment.
class Yard : public CoreTest {
protected:
    // Coarse, and with voxels that are not cubes. Powers of two keep distances exact.
    static constexpr Float3 kScale{16, 16, 8};
    // 40 mm below the origin at 8 voxels per mm.
    static constexpr std::int32_t kPlate = -320;

    Yard()
    {
        settings.plateZ = kPlate;
        parameters = defaultSupportsParameters();
        parameters.voxelsPerMmX = kScale.x;
        parameters.voxelsPerMmY = kScale.y;
        // 16 layers per mm at 2 layers per voxel give the 8 voxels per mm of kScale.z; the three
        // must change together.
        parameters.layersPerMm = 2 * kScale.z;
        parameters.layersPerVoxel = 2;
    }

    // For example, {1, 2, 3} mm becomes {16, 32, -296}.
    static Float3 voxel(Float3 mm) { return mm * kScale + Float3{0, 0, kPlate}; }
    static Float3 mm(Float3 voxel) { return (voxel - Float3{0, 0, kPlate}) / kScale; }

    // Corners become whole voxels, so an edge at x = 0.4 mm, or 6.4 voxels, does not stay exactly
    // there.
    void addObstacle(Float3 min, Float3 max) { addBox(models, {voxel(min).as<int>(), voxel(max).as<int>()}); }
    // Keeps the extent of the volume and drops its contents.
    void clearObstacles() { models = makeVolume(models.box()); }

    SupportsBuilder makeBuilder() const { return {settings, models}; }
    GrowthRules makeRules() const
    {
        const BuilderLimits limits = computeBuilderLimits(parameters, kPlate);
        return {models, parameters, limits, precalculateDownDirections(limits.stemLimit, limits.bodyLimit)};
    }

    static sSupportPoint point(Float3 position, PointKind kind = PointKind::Automatic, std::uint16_t modelId = 1)
    {
        // The position is in voxels, while the anchor keeps the millimetres.
        return {.position = voxel(position), .anchor = {modelId, kind, position}};
    }

    static std::vector<EdgeRole> roles(const sSupportTree& tree)
    {
        std::vector<EdgeRole> list;
        for (const sSupportsGraphEdge& edge : tree.edges)
            list.push_back(edge.role);
        return list;
    }

    SupportsSettings settings;
    // An alias into settings, which must therefore be declared first; changes through it reach
    // makeBuilder too.
    SupportsParameters& parameters = settings.parameters;
    // In voxels, x runs from -384 to 384, y from -208 to 208 and z from -320 to 312.
    ContainersSet models = makeVolume({voxel({-24, -13, 0}).as<int>(), voxel({24, 13, 79}).as<int>()});
};

// The tolerance is a distance in the unit of the points. A NaN coordinate fails, since its
// comparison is false.
inline ::testing::AssertionResult near(Float3 actual, Float3 expected, float tolerance = 1e-3f)
{
    if (length(actual - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.x << ", " << actual.y << ", " << actual.z;
}

} // namespace kelvane::test
