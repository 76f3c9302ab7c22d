/*
 * Builds the sorted records that forEachInRange searches, and rebuilds them only when the
 * direction changes.
 */
#include "kvcore/mesh/heightindex.h"

#include "kvcore/mesh/radixsort.h"
#include "kvcore/utils/log.h"

namespace kelvane {

std::recursive_mutex& meshHeightIndexLock()
{
    static std::recursive_mutex lock;
    return lock;
}

bool MeshHeightIndex::indexMesh(const TriangleMesh& mesh, Float3 up)
{
    if (up == up_)
        return true;

    up_ = {};
    records_.clear();
    if (!isFinite(up)) {
        logWarning("MeshHeightIndex::indexMesh failed because the upVector argument contains NAN components");
        return false;
    }

    records_.reserve(mesh.triangleCount());
    for (std::uint32_t number = 0; number < mesh.triangleCount(); ++number) {
        const auto [a, b, c] = mesh.triangle(number);
        const auto [low, high] = std::minmax({dot(up, a), dot(up, b), dot(up, c)});
        records_.push_back({number, low, high, 0});
    }
    radixSort(records_, [](const Record& record) { return orderedBits(record.low); });

    float highest = -FLT_MAX;
    // The running maximum lets a backward walk stop early: highs of 5, 2 and 3 store 5, 5 and 5,
    // so a search from 6 upwards ends at the first record it meets.
    for (Record& record : records_)
        record.highestSoFar = highest = std::max(highest, record.high);
    up_ = up;
    return true;
}

} // namespace kelvane
