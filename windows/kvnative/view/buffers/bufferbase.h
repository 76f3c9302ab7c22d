// What all mesh buffers have in common: vertices and indices on the GPU, and drawing a range of them with whatever
// effect is bound. Creating needs only the device and may happen on any thread; drawing requires a RenderLock.
#pragma once

#include "kvcore/mesh/gpubuffer.h"
#include "kvnative/view/gpuresources.h"

namespace kelvane::win {

class CBufferBase : public iMeshBuffer {
public:
    bool isEmpty() const { return !vertexBuffer_ || !indexBuffer_; }

    // A buffer can be drawn only by the device that it was made on. An empty one suits any.
    bool belongsTo(ID3D11Device* device) const;

protected:
    struct Range {
        Topology topology;
        UINT indexCount;
        UINT firstIndex = 0;
        INT baseVertex = 0;
    };

    CBufferBase(UINT vertexStride, DXGI_FORMAT indexFormat) : vertexStride_(vertexStride), indexFormat_(indexFormat) {}

    // S_FALSE, and the buffer is empty, when there are no vertices or no indices.
    HRESULT createImmutable(ID3D11Device* device, std::span<const std::byte> vertices,
                            std::span<const std::byte> indices);

    void drawIndexed(ID3D11DeviceContext* context, const Range& range) const;

    ComPtr<ID3D11Buffer> vertexBuffer_;
    ComPtr<ID3D11Buffer> indexBuffer_;

private:
    UINT vertexStride_;
    DXGI_FORMAT indexFormat_;
};

inline std::span<const std::byte> vertexBytes(const MeshGeometry& geometry)
{
    return {static_cast<const std::byte*>(geometry.vertexData), geometry.vertexBytes};
}

inline std::span<const std::byte> indexBytes(const MeshGeometry& geometry)
{
    return std::as_bytes(std::span(geometry.indexData, geometry.indexCount));
}

// The size of a vertex with a normal, and of one with a colour.
inline constexpr UINT kMeshVertexStride = sizeof(VertexPositionNormal);
static_assert(sizeof(VertexPositionColor) == kMeshVertexStride);

} // namespace kelvane::win
