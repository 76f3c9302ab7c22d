/*
 * Turns a support tree into a mesh that can be drawn and picked. Segments are appended one by one
 * in voxels, and a running triangle count notes where each ends; the whole is then taken to the
 * scene's millimetres and given flat normals. That last step keeps the number and order of the
 * triangles, so the counts noted earlier still lead from a picked triangle to its edge.
 */
#include "kvcore/supports/mesh/supportmesh.h"

#include "kvcore/config/warp.h"
#include "kvcore/mesh/gpubuffer.h"
#include "kvcore/supports/mesh/segmentmesh.h"
#include "kvcore/supports/settings.h"
#include "kvcore/supports/struct/supporttree.h"
#include "kvcore/utils/failure.h"

#include <numeric>

namespace kelvane {
namespace {

VisualKind visualKindOf(SupportKind kind)
{
    switch (kind) {
    case SupportKind::Preview: return VisualKind::PreviewTips;
    case SupportKind::FailedPreview: return VisualKind::FailedTips;
    default: return VisualKind::Supports;
    }
}

} // namespace

SupportMesh::SupportMesh(SupportKind kind) : ModelMesh(ConstantBufferMode::Shared), supportKind(kind)
{
    visualKind = visualKindOf(kind);
}

Status SupportMesh::build(const SupportsSettings& settings, const sSupportTree& tree)
{
    const auto addSegments = [&](bool tips) {
        for (std::uint32_t edge = 0; edge < tree.edges.size(); ++edge) {
            if (isTipRole(tree.edges[edge].role) != tips)
                continue;
            buildSegmentMesh(*this, tree.edges[edge].segment, settings.parameters);
            // The count so far, not the segment's own: segments of 80 and 200 triangles record 80
            // and 280.
            segmentRecords_.push_back({triangleCount(), edge});
        }
    };
    addSegments(true);
    // Has to be read between the two passes, while the indices are those of the tips alone.
    partIndexCount = std::uint32_t(indices.size());
    addSegments(false);

    finalizeFlatNormals(*this, settings, true);
    if (!gpuBuffer)
        KV_CHECK(createGpuBuffer(*this));
    return kOk;
}

std::optional<std::uint32_t> SupportMesh::edgeOfTriangle(std::size_t triangle) const
{
    // The first record that ends beyond the triangle is its own. With ends of 80 and 280, triangle
    // 79 is in the first segment, 80 in the second, and 280 in none.
    const auto record = std::ranges::upper_bound(segmentRecords_, triangle, {}, &SegmentRecord::endTriangle);
    return record != segmentRecords_.end() ? std::optional(record->edge) : std::nullopt;
}

void supportVertexPass(std::span<VertexPositionNormal> vertices, const SupportsSettings& settings)
{
    const Double3 density = voxelsPerMm(settings.parameters);
    const QuadraticWarpF warp(loadCalibrationGrid(settings.parameters.calibrationGrid), density.xy());
    // Negating both x and y is a half turn about z, not a mirroring, so the triangles keep their
    // winding and their normals still point outwards.
    const Float3 toScene = (Double3{-1, -1, 1} / density).as<float>();
    for (VertexPositionNormal& vertex : vertices) {
        // Every round, however close a vertex already is, as a four-wide pass without an exit would take them.
        const Float2 straight = unwarpPoint(warp, vertex.position.xy());
        vertex.position = Float3{straight.x, straight.y, std::max(vertex.position.z, float(settings.plateZ))} * toScene;
    }
}

void finalizeFlatNormals(TriangleMesh& mesh, const SupportsSettings& settings, bool flat)
{
    // Comes before the normals, which are taken from the final positions, and before vertices are
    // duplicated, so that a shared one is converted only once.
    supportVertexPass(mesh.vertices, settings);
    computeMeshBounds(mesh);

    std::vector<VertexPositionNormal> corners;
    corners.reserve(mesh.indices.size());
    for (std::size_t first = 0; first < mesh.indices.size(); first += 3) {
        // Copies, since a vertex shared by several triangles needs a different normal in each.
        VertexPositionNormal a = mesh.vertices[mesh.indices[first]], b = mesh.vertices[mesh.indices[first + 1]],
                             c = mesh.vertices[mesh.indices[first + 2]];
        if (flat)
            a.normal = b.normal = c.normal = packDirection(faceNormal(a.position, b.position, c.position));
        corners.push_back(a), corners.push_back(b), corners.push_back(c);
    }
    mesh.vertices = std::move(corners);
    std::iota(mesh.indices.begin(), mesh.indices.end(), 0);
}

} // namespace kelvane
