/*
 * Numbers the triangles of all entries in the order they were added and reads a stretch of those
 * numbers as transformed corners. Each entry holds the half-open range it owns, starting where the
 * one before it ends, so a read can search the ends.
 */
#include "kvcore/slicing/main/trianglestream.h"

#include "kvcore/mesh/queries.h"

namespace kelvane {

void TransformedTriangleStream::add(std::shared_ptr<const TriangleMesh> mesh, const Matrix& transform)
{
    const std::size_t first = triangleCount(), count = mesh->triangleCount();
    if (count > 0)
        entries_.push_back({std::move(mesh), transform, first, first + count});
}

Box TransformedTriangleStream::getSceneBounds() const
{
    Box bounds;
    for (const Entry& entry : entries_)
        bounds.add(transformedBounds(*entry.mesh, entry.transform));
    return bounds;
}

void TransformedTriangleStream::read(std::size_t first, std::span<Float3> corners) const
{
    // The first end above `first` marks the owner: with ends 4 and 10, number 4 falls in the
    // second entry.
    for (auto entry = std::ranges::upper_bound(entries_, first, {}, &Entry::end); !corners.empty(); ++entry) {
        const std::span<Float3> part = corners.first(std::min(corners.size(), 3 * (entry->end - first)));
        const std::uint32_t* index = &entry->mesh->indices[3 * (first - entry->first)];
        for (Float3& corner : part)
            corner = entry->mesh->vertices[*index++].position;
        transformPoints(part, part, entry->transform);
        corners = corners.subspan(part.size());
        first = entry->end;
    }
}

} // namespace kelvane
