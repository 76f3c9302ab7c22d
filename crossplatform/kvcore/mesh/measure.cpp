/*
 * Condenses a mesh into a few outer points and one centre, written back into the mesh itself. The
 * hull points come from one of two methods, chosen by vertex count, and the centre from a single
 * pass over the triangles. The bounds must be current before either update.
 */
#include "kvcore/mesh/measure.h"

#include "kvcore/mesh/idtable.h"

namespace kelvane {
namespace {

constexpr std::size_t kSmallMeshVertices = 4096;
constexpr float kCellsPerUnit = 50;
constexpr float kMinSquaredDistance = 1e-12f;

std::vector<Float3> distinctPositions(const TriangleMesh& mesh)
{
    IdTable<Float3> positions(mesh.vertices.size());
    for (const VertexPositionNormal& vertex : mesh.vertices)
        positions.insert(vertex.position);
    return positions.keys();
}

// Stretches the offset to length 50 and packs the rounded coordinates, one byte each. Offset (3,
// 0, 4) becomes (30, 0, 40). Values from -50 to 50 stay distinct in a byte, so the mask loses
// nothing.
std::uint32_t directionCell(Float3 offset, float squaredDistance)
{
    const Float3 cell = offset * (kCellsPerUnit / std::sqrt(squaredDistance));
    const auto field = [](float value) { return std::uint32_t(roundToEven(value)) & 0xFF; };
    return field(cell.x) | field(cell.y) << 8 | field(cell.z) << 16;
}

std::vector<Float3> farthestByDirection(const TriangleMesh& mesh)
{
    const Float3 center = mesh.bounds.center();
    IdTable<std::uint32_t> cells;
    std::vector<Float3> farthest;
    for (const VertexPositionNormal& vertex : mesh.vertices) {
        const Float3 offset = vertex.position - center;
        const float squaredDistance = lengthSquared(offset);
        // A vertex at the centre has no direction, and scaling it would divide by zero.
        if (squaredDistance < kMinSquaredDistance)
            continue;
        // Cell ids count up from 0 in step with farthest, so an id is also the index there.
        const auto [cell, isNew] = cells.insert(directionCell(offset, squaredDistance));
        if (isNew)
            farthest.push_back(vertex.position);
        else if (squaredDistance > lengthSquared(farthest[cell] - center))
            farthest[cell] = vertex.position;
    }
    return farthest;
}

} // namespace

void updateHullPoints(TriangleMesh& mesh)
{
    mesh.hullPoints = mesh.vertices.size() <= kSmallMeshVertices ? distinctPositions(mesh) : farthestByDirection(mesh);
}

void updateCenterOfMass(TriangleMesh& mesh)
{
    Double3 weightedSum;
    double totalWeight = 0;
    for (std::size_t number = 0; number < mesh.triangleCount(); ++number) {
        const auto [a, b, c] = mesh.triangle(number);
        const double weight = length(faceNormal(a, b, c));
        weightedSum += ((a + b + c) / 3.0f).as<double>() * weight;
        totalWeight += weight;
    }
    // Without any area this is 0 / 0, and the NaN selects the middle of the bounds below.
    const Float3 center = (weightedSum / totalWeight).as<float>();
    mesh.centerOfMass = isFinite(center) ? center : mesh.bounds.center();
}

} // namespace kelvane
