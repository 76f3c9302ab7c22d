/*
 * Measures how far each record's point is from a model's surface, working in the model's own
 * coordinates. Among the triangles that the height index offers, a cheap box test comes before the
 * exact distance, and the best offset is scaled back to the records' units. A record changes only
 * when that length beats the distance it holds, so models can be searched one after another on the
 * same records before commonModel compares the results.
 */
#include "kvcore/supports/mapping/findsupportmesh.h"

#include "kvcore/utils/parallel.h"
#include "kvcore/utils/scopedtimer.h"

namespace kelvane {
namespace {

// Enough work to be worth a thread.
constexpr std::size_t kRecordsPerTask = 64;

Float3 closestPointOnEdge(Float3 point, Float3 from, Float3 to)
{
    const Float3 edge = to - from;
    const float along = dot(point - from, edge);
    // An edge of no length gives 0 for `along` and returns `from` before any division. From (0, 0,
    // 0) to (4, 0, 0), the point (1, 3, 0) gives 4 out of 16, a quarter of the way, and so (1, 0,
    // 0).
    return along <= 0 ? from : along >= lengthSquared(edge) ? to : from + edge * (along / lengthSquared(edge));
}

float distanceSquaredToBounds(Float3 point, const Triangle& triangle)
{
    const Float3 low = min(min(triangle[0], triangle[1]), triangle[2]);
    const Float3 high = max(max(triangle[0], triangle[1]), triangle[2]);
    return lengthSquared(min(max(point, low), high) - point);
}

// From the point to the nearest triangle that reaches within `window` of its height.
std::optional<Float3> offsetToSurface(const ModelSliceInput& model, Float3 point, float window)
{
    std::optional<Float3> offset;
    float best = FLT_MAX;
    const float height = dot(point, model.heightIndex->up());
    model.heightIndex->forEachInRange(height - window, height + window, [&](std::uint32_t number) {
        const Triangle triangle = model.mesh->triangle(number);
        // The box encloses the triangle and so is never further away than it; a box no nearer than
        // the best find rules the triangle out.
        if (distanceSquaredToBounds(point, triangle) >= best)
            return;
        const Float3 candidate = closestPointOnTriangle(point, triangle) - point;
        if (lengthSquared(candidate) < best) {
            best = lengthSquared(candidate);
            offset = candidate;
        }
    });
    return offset;
}

} // namespace

void FindSupportMesh::searchMesh(std::span<MappingRecord> records, const ModelSliceInput& model, bool turned)
{
    const Matrix toRecords = turned ? model.transform * kHalfTurn : model.transform;
    const Matrix toModel = matrixInverse(toRecords);
    const auto& rows = toRecords.rows;
    const Float3 scale{length(rows[0].xyz()), length(rows[1].xyz()), length(rows[2].xyz())};
    // The index measures in the model's units, and a model that was scaled down has many of them to the millimetre.
    const float window = kMappingDistance / std::min(1.0f, length(Float3{rows[0].z, rows[1].z, rows[2].z}));

    // Held until the search ends, since the tasks below read the index that indexMesh prepares for
    // this mesh and up direction.
    const std::lock_guard lock(meshHeightIndexLock());
    const ScopedTimer timer("FindSupportMesh::searchMesh");
    if (!model.heightIndex->indexMesh(*model.mesh, upDirection(toRecords)))
        return;

    const auto map = [&](MappingRecord& record) {
        const Float3 local = transformPoint(record.position, toModel);
        const auto offset = offsetToSurface(model, local, window);
        if (offset && length(*offset * scale) < record.distance) {
            record.distance = length(*offset * scale);
            record.modelId = model.modelId;
            record.localPosition = local;
            record.localDirection = normalize(transformDirection(record.direction, toModel));
        }
    };
    // 150 records make tasks of 64, 64 and 22. Each task writes only to its own slice, so the
    // records need no lock.
    parallelFor(ceilDiv(records.size(), kRecordsPerTask), [&](std::size_t task) {
        const auto rest = records.subspan(task * kRecordsPerTask);
        std::ranges::for_each(rest.first(std::min(rest.size(), kRecordsPerTask)), map);
    });
}

std::optional<std::uint8_t> FindSupportMesh::commonModel(std::span<const MappingRecord> records)
{
    // Untouched records all share the default id and would agree on it, so the distance has to
    // show that a model was found.
    const auto agrees = [&](const MappingRecord& record) {
        return record.distance < FLT_MAX && record.modelId == records.front().modelId;
    };
    if (records.empty() || !std::ranges::all_of(records, agrees))
        return std::nullopt;
    return records.front().modelId;
}

// The foot of the perpendicular where that is inside the triangle; otherwise the nearest point of its edges.
Float3 closestPointOnTriangle(Float3 point, const Triangle& triangle)
{
    const auto& [a, b, c] = triangle;
    const Float3 normal = normalize(faceNormal(a, b, c));
    // The normal follows the winding a, b, c, which puts the inside to the left of all three
    // edges. The test is strict, so a point right over an edge is left to the edge search below.
    const auto isInside = [&](Float3 from, Float3 to) { return dot(cross(to - from, point - from), normal) > 0; };
    if (isInside(a, b) && isInside(b, c) && isInside(c, a))
        return point - normal * dot(point - a, normal);

    const auto isNearer = [&](Float3 p, Float3 q) { return lengthSquared(p - point) < lengthSquared(q - point); };
    return std::min({closestPointOnEdge(point, a, b), closestPointOnEdge(point, b, c), closestPointOnEdge(point, c, a)},
                    isNearer);
}

} // namespace kelvane
