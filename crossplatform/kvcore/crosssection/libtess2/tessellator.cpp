/*
 * Wraps one libtess2 handle: contours are added first, then tessellate runs the library and copies
 * its output into vectors of our own. A coordinate that is not finite blocks the whole run.
 */
#include "kvcore/crosssection/libtess2/tessellator.h"

#include "kvcore/utils/log.h"

#include <tesselator.h>

#include <new>

namespace kelvane {
namespace {

constexpr int kCoordinates = 2;
constexpr int kCorners = 3;

int libraryRule(WindingRule rule)
{
    switch (rule) {
    case WindingRule::Odd: return TESS_WINDING_ODD;
    case WindingRule::NonZero: return TESS_WINDING_NONZERO;
    default: return TESS_WINDING_POSITIVE;
    }
}

// The arrays belong to the handle and go away with it, so everything is copied.
Tessellation readResult(TESStesselator* handle)
{
    // Lets the library's mark for a created vertex be copied unchanged as kCreated.
    static_assert(std::uint32_t(TESS_UNDEF) == Tessellation::kCreated);
    const int vertexCount = tessGetVertexCount(handle);
    const TESSreal* coordinates = tessGetVertices(handle);
    const TESSindex* sources = tessGetVertexIndices(handle);
    const TESSindex* corners = tessGetElements(handle);

    Tessellation result;
    result.vertices.reserve(vertexCount);
    for (int i = 0; i < vertexCount; ++i)
        result.vertices.push_back({coordinates[kCoordinates * i], coordinates[kCoordinates * i + 1]});
    result.sourcePoints.assign(sources, sources + vertexCount);
    result.indices.assign(corners, corners + kCorners * tessGetElementCount(handle));
    return result;
}

} // namespace

// The null argument selects the library's default allocator; a null handle means that it ran out
// of memory.
Tessellator::Tessellator() : handle_(tessNewTess(nullptr), tessDeleteTess)
{
    if (!handle_)
        throw std::bad_alloc();
}

void Tessellator::addContour(std::span<const Float2> points)
{
    // The library's sweep relies on an order among the points, and crashes without one.
    allFinite_ = allFinite_ && std::all_of(points.begin(), points.end(), [](Float2 point) { return isFinite(point); });
    // The flag never recovers, so one bad point fails the triangulation instead of quietly
    // dropping a contour.
    if (allFinite_ && !points.empty())
        tessAddContour(handle_.get(), kCoordinates, points.data(), sizeof(Float2), int(points.size()));
}

std::optional<Tessellation> Tessellator::tessellate(WindingRule rule)
{
    // Given explicitly so that the library does not derive a normal from the points;
    // counter-clockwise contours then count as positive.
    constexpr TESSreal kNormal[] = {0, 0, 1};
    if (allFinite_ && tessTesselate(handle_.get(), libraryRule(rule), TESS_POLYGONS, kCorners, kCoordinates, kNormal))
        return readResult(handle_.get());
    logError("tessTesselate failed.");
    return std::nullopt;
}

} // namespace kelvane
