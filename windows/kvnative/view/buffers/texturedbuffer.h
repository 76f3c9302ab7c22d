// The GPU copy of the few textured triangles of a grid or of a set of labels.
#pragma once

#include "kvnative/view/buffers/bufferbase.h"

namespace kelvane::win {

class CTexturedBuffer final : public CBufferBase {
public:
    CTexturedBuffer() : CBufferBase(sizeof(VertexPositionTexcoord), DXGI_FORMAT_R16_UINT) {}

    // Replaces what the buffer held.
    HRESULT Create(ID3D11Device* device, std::span<const VertexPositionTexcoord> vertices,
                   std::span<const std::uint16_t> indices)
    {
        indexCount_ = UINT(indices.size());
        KV_CHECK(createImmutable(device, std::as_bytes(vertices), std::as_bytes(indices)));
        return isEmpty() ? S_FALSE : S_OK;
    }

    void draw(ID3D11DeviceContext* context) const { drawRange(context, indexCount_, 0); }

    void drawRange(ID3D11DeviceContext* context, UINT indexCount, UINT firstIndex) const
    {
        drawIndexed(context, {Topology::TriangleList, indexCount, firstIndex});
    }

private:
    UINT indexCount_ = 0;
};

} // namespace kelvane::win
