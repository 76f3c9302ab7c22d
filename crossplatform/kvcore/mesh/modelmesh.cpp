// The bounding polyhedron is what lies between seven pairs of parallel planes: three along the axes and four along the
// diagonals of a cube. Each of its edges is the line in which two planes meet, cut short by all the others.
#include "kvcore/mesh/modelmesh.h"

#include "kvcore/config/environment.h"

#include <optional>

namespace kelvane {
namespace {

// Whole numbers, so that parallel lines and planes are recognised exactly.
constexpr Double3 kDirections[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};

constexpr double kOnPlaneTolerance = 1e-9;
constexpr float kSameCornerSquaredDistance = 1e-7f;

// The points with dot(normal, point) <= limit.
struct HalfSpace {
    Double3 normal;
    double limit;
};

std::vector<HalfSpace> enclosingHalfSpaces(std::span<const Float3> points)
{
    std::vector<HalfSpace> halfSpaces;
    for (const Double3 direction : kDirections) {
        double low = DBL_MAX, high = -DBL_MAX;
        for (const Float3 point : points) {
            const double reach = dot(direction, point.as<double>());
            low = std::min(low, reach);
            high = std::max(high, reach);
        }
        halfSpaces.insert(halfSpaces.end(), {{direction, high}, {-direction, -low}});
    }
    return halfSpaces;
}

std::optional<std::array<Float3, 2>> edgeBetween(HalfSpace a, HalfSpace b, std::span<const HalfSpace> all)
{
    const Double3 along = cross(a.normal, b.normal);
    if (along == Double3{})
        return std::nullopt;
    const Double3 origin = cross(b.normal * a.limit - a.normal * b.limit, along) / lengthSquared(along);

    double from = -DBL_MAX, to = DBL_MAX;
    for (const auto& [normal, limit] : all) {
        const double room = limit - dot(normal, origin);
        const double approach = dot(normal, along);
        if (approach > 0)
            to = std::min(to, room / approach);
        else if (approach < 0)
            from = std::max(from, room / approach);
        else if (room < -kOnPlaneTolerance)
            return std::nullopt;
    }
    if (from >= to)
        return std::nullopt;
    return {{(origin + along * from).as<float>(), (origin + along * to).as<float>()}};
}

std::uint32_t cornerIndex(MeshBounds& wireframe, Float3 position, std::uint32_t color)
{
    for (std::uint32_t index = 0; index < wireframe.vertices.size(); ++index)
        if (lengthSquared(wireframe.vertices[index].position - position) < kSameCornerSquaredDistance)
            return index;
    wireframe.vertices.push_back({position, color});
    return std::uint32_t(wireframe.vertices.size() - 1);
}

// Where a third plane only touches an edge, several pairs of planes find it.
void addLineOnce(MeshBounds& wireframe, std::uint32_t a, std::uint32_t b)
{
    const auto [low, high] = std::minmax(a, b);
    for (std::size_t i = 0; i < wireframe.indices.size(); i += 2)
        if (wireframe.indices[i] == low && wireframe.indices[i + 1] == high)
            return;
    if (low != high)
        wireframe.indices.insert(wireframe.indices.end(), {low, high});
}

} // namespace

void buildBoundsMesh(MeshBounds& wireframe, std::span<const Float3> hullPoints)
{
    const std::uint32_t color = environment().colors.selectedModelBounds;
    wireframe.releaseCpuCopy();
    const auto halfSpaces = hullPoints.empty() ? std::vector<HalfSpace>() : enclosingHalfSpaces(hullPoints);
    for (std::size_t first = 0; first < halfSpaces.size(); ++first) {
        for (std::size_t second = 0; second < first; ++second) {
            if (const auto ends = edgeBetween(halfSpaces[first], halfSpaces[second], halfSpaces)) {
                const std::uint32_t from = cornerIndex(wireframe, ends->front(), color);
                addLineOnce(wireframe, from, cornerIndex(wireframe, ends->back(), color));
            }
        }
    }
    computeMeshBounds(wireframe);
}

} // namespace kelvane
