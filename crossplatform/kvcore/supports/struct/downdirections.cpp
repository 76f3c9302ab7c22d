/*
 * Builds the sets of downward directions from two subdivision levels of one sphere, and keeps the
 * latest result for callers with the same limits. A mutex guards both the lookup and the building,
 * so concurrent callers with equal limits wait for one result instead of each building their own.
 */
#include "kvcore/supports/struct/downdirections.h"

#include "kvcore/platform/sync.h"
#include "kvcore/supports/mesh/geodesicsphere.h"
#include "kvcore/utils/log.h"

#include <mutex>

namespace kelvane {
namespace {

constexpr int kCoarseLevel = 1;
constexpr int kFineLevel = 3;

std::vector<Float3> directionsBelow(int level, float limit)
{
    const GeodesicSphere sphere(GeodesicSphere::Seed::Octahedron, level);
    std::vector<Float3> directions;
    for (const Double3& vertex : sphere.vertices)
        if (vertex.z < limit)
            directions.push_back(vertex.as<float>());
    return directions;
}

DownDirections makeDownDirections(float stemLimit, float bodyLimit)
{
    DownDirections sets{directionsBelow(kCoarseLevel, stemLimit), directionsBelow(kFineLevel, stemLimit)};
    // Exact comparison removes each fine direction that the coarse set already holds, so the two
    // sets have none in common.
    std::erase_if(sets.highResolutionStem, [&](Float3 direction) { return std::ranges::count(sets.stem, direction); });
    std::ranges::copy_if(sets.stem, std::back_inserter(sets.body), [&](Float3 d) { return d.z < bodyLimit; });

    logVerbose("precalculateDownDirections succeeded: cached %i possible directions for stems (plus %i high-res "
               "directions), and %i for body segments",
               int(sets.stem.size()), int(sets.highResolutionStem.size()), int(sets.body.size()));
    return sets;
}

} // namespace

std::shared_ptr<const DownDirections> precalculateDownDirections(float stemLimit, float bodyLimit)
{
    static Mutex mutex;
    static std::shared_ptr<const DownDirections> cached;
    static Float2 cachedLimits;

    const std::lock_guard lock(mutex);
    if (!cached || cachedLimits != Float2{stemLimit, bodyLimit}) {
        // Replacing the pointer leaves the older sets alive for as long as a caller holds them.
        cached = std::make_shared<DownDirections>(makeDownDirections(stemLimit, bodyLimit));
        cachedLimits = {stemLimit, bodyLimit};
    }
    return cached;
}

} // namespace kelvane
