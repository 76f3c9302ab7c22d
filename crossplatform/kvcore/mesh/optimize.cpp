/*
 * Chooses between a shortcut for meshes without shared vertices and the three general steps, the
 * last of which renumbers vertices by the triangle order the others leave.
 */
#include "kvcore/mesh/optimize.h"

namespace kelvane {

void optimizeForRendering(TriangleMesh& mesh)
{
    // Finds an index that is not above its predecessor; without one, no index occurs twice.
    if (std::adjacent_find(mesh.indices.begin(), mesh.indices.end(), std::greater_equal()) == mesh.indices.end())
        return reorderSeparateTriangles(mesh);

    constexpr float kOverdrawThreshold = 1.05f;
    reorderTrianglesForVertexCache(mesh);
    reorderTrianglesForOverdraw(mesh, kOverdrawThreshold);
    reorderVerticesForFetch(mesh);
}

void reorderVerticesForFetch(TriangleMesh& mesh)
{
    constexpr std::uint32_t kUnused = UINT32_MAX;
    std::vector<std::uint32_t> newIndices(mesh.vertices.size(), kUnused);
    std::vector<VertexPositionNormal> reordered;
    reordered.reserve(mesh.vertices.size());
    for (std::uint32_t& index : mesh.indices) {
        // Indices 7, 2, 7 become 0, 1, 0.
        if (newIndices[index] == kUnused) {
            newIndices[index] = std::uint32_t(reordered.size());
            reordered.push_back(mesh.vertices[index]);
        }
        index = newIndices[index];
    }
    // Only pads the array to its old length; no index refers to these entries.
    reordered.insert(reordered.end(), mesh.vertices.begin() + reordered.size(), mesh.vertices.end());
    mesh.vertices = std::move(reordered);
}

} // namespace kelvane
