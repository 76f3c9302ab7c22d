// Reorders a mesh so that the GPU draws it faster. The triangles, their winding and their vertices stay the same.
#pragma once

#include "kvcore/mesh/mesh.h"

namespace kelvane {

// How many transformed vertices the GPU is taken to remember.
inline constexpr std::uint32_t kVertexCacheSize = 16;

// Has the effect of the three steps below, in their order.
void optimizeForRendering(TriangleMesh& mesh);

// Puts triangles that share vertices close together.
void reorderTrianglesForVertexCache(TriangleMesh& mesh);

// Moves outward-facing runs of triangles to the front, at the cost of at most `threshold` times the cache misses.
void reorderTrianglesForOverdraw(TriangleMesh& mesh, float threshold);

// Numbers the vertices in the order of their first use. The array keeps its length.
void reorderVerticesForFetch(TriangleMesh& mesh);

// What all three steps come to for a mesh whose indices only rise, so that no triangles share a vertex, as in every
// flat-shaded model. It moves the vertices in place, where the steps would need twice the mesh's memory again.
void reorderSeparateTriangles(TriangleMesh& mesh);

} // namespace kelvane
