// What the scene and the renderer know of everything that can be drawn.
#pragma once

#include "kvcore/mesh/vertex.h"

#include <cstddef>
#include <memory>

namespace kelvane {

class iMeshBuffer;

// Decides an element's GPU buffer and the pass that draws it.
enum class VisualKind : std::uint8_t {
    Textured = 0, // labels and grids
    BasePlatform = 1,
    Model = 2,
    WorkArea = 4,
    SectionLines = 5,
    SectionFill = 6,
    ModelBounds = 7,
    Supports = 9,
    PreviewTips = 10, // where a manual support would go
    FailedTips = 11,  // where none can
};

constexpr bool isTipsOnly(VisualKind kind)
{
    return kind == VisualKind::PreviewTips || kind == VisualKind::FailedTips;
}

constexpr bool isSupport(VisualKind kind)
{
    return kind == VisualKind::Supports || isTipsOnly(kind);
}

// Where an element's shader constants come from.
enum class ConstantBufferMode : std::uint8_t { None = 0, PerNode = 1, Shared = 2 };

// The values are Direct3D's.
enum class Topology : std::uint8_t { LineList = 2, TriangleList = 4 };

// A view of an element's arrays, valid until they change. Indices are always 32 bits wide.
struct MeshGeometry {
    std::size_t vertexCount;
    std::size_t vertexBytes;
    const void* vertexData;
    std::size_t indexCount;
    std::size_t partIndexCount;
    std::size_t indexBytes;
    const std::uint32_t* indexData;
};

// An element has no lock: one thread builds it, and once a scene shows it, it changes only under the view's scene lock.
class VisualElement {
public:
    VisualElement(const VisualElement&) = delete;
    VisualElement& operator=(const VisualElement&) = delete;
    virtual ~VisualElement() = default;

    virtual MeshGeometry getGeometry() const = 0;

    VisualKind visualKind;
    const ConstantBufferMode constantBufferMode;
    const Topology topology;
    const VertexType vertexType;
    bool visible = true;

    // Made by createGpuBuffer. Shared, so that a frame being drawn can keep it while the element goes.
    std::shared_ptr<iMeshBuffer> gpuBuffer;

protected:
    VisualElement(VisualKind kind, ConstantBufferMode mode, Topology primitives, VertexType vertices)
        : visualKind(kind), constantBufferMode(mode), topology(primitives), vertexType(vertices)
    {
    }
};

} // namespace kelvane
