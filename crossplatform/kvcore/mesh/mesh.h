// An indexed mesh in memory, over one of the vertex formats.
#pragma once

#include "kvcore/mesh/visualelement.h"
#include "kvcore/utils/box.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace kelvane {

using Triangle = std::array<Float3, 3>;

template <class Vertex>
class Mesh : public VisualElement {
public:
    explicit Mesh(VisualKind kind, ConstantBufferMode mode = ConstantBufferMode::None,
                  Topology primitives = Topology::TriangleList)
        : VisualElement(kind, mode, primitives, Vertex::kType)
    {
    }

    MeshGeometry getGeometry() const override
    {
        return {.vertexCount = vertices.size(),
                .vertexBytes = vertices.size() * sizeof(Vertex),
                .vertexData = vertices.data(),
                .indexCount = indices.size(),
                .partIndexCount = partIndexCount,
                .indexBytes = indices.size() * sizeof(std::uint32_t),
                .indexData = indices.data()};
    }

    // Both require a triangle list.
    std::size_t triangleCount() const { return indices.size() / 3; }
    Triangle triangle(std::size_t number) const
    {
        const std::uint32_t* corners = &indices[3 * number];
        return {vertices[corners[0]].position, vertices[corners[1]].position, vertices[corners[2]].position};
    }

    // Frees the arrays once the GPU has them; everything measured from them stays.
    void releaseCpuCopy()
    {
        vertices = std::vector<Vertex>();
        indices = std::vector<std::uint32_t>();
    }

    // Exchanges the geometry, so that an overlay can be rebuilt off to the side and shown at once.
    void swap(Mesh& other)
    {
        if (topology != other.topology)
            throw std::runtime_error("Mesh::swap - incompatible formats");
        vertices.swap(other.vertices);
        indices.swap(other.indices);
        std::swap(bounds, other.bounds);
        std::swap(visualKind, other.visualKind);
        std::swap(partIndexCount, other.partIndexCount);
    }

    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    Box bounds;

    // How many indices, from the first on, form the first part: a support's tips, or the models in a cross-section.
    std::uint32_t partIndexCount = 0;

    // The outermost vertices, which stand for the whole mesh in every query under a transform.
    std::vector<Float3> hullPoints;
    Float3 centerOfMass;
    // Whether loading is to fill the two above.
    bool wantsHullPoints = false;
};

using TriangleMesh = Mesh<VertexPositionNormal>;
using ColorMesh = Mesh<VertexPositionColor>;

template <class Vertex>
void computeMeshBounds(Mesh<Vertex>& mesh)
{
    Box bounds;
    for (const Vertex& vertex : mesh.vertices)
        bounds.add(vertex.position);
    mesh.bounds = bounds;
}

// Appends a triangle with three vertices of its own, which carry its face normal.
inline void appendFlatTriangle(TriangleMesh& mesh, const Triangle& triangle)
{
    const PackedNormal normal = packDirection(faceNormal(triangle[0], triangle[1], triangle[2]));
    for (const Float3 corner : triangle) {
        mesh.indices.push_back(std::uint32_t(mesh.vertices.size()));
        mesh.vertices.push_back({corner, normal});
    }
}

} // namespace kelvane
