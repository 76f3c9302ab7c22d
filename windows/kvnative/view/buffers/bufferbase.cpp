/*
 * Keeps one mesh's vertices and indices as a pair of GPU buffers and draws ranges of them; the
 * pair counts as drawable only when both exist, so an upload that fails halfway leaves an empty
 * buffer.
 */
#include "kvnative/view/buffers/bufferbase.h"

namespace kelvane::win {

bool CBufferBase::belongsTo(ID3D11Device* device) const
{
    if (isEmpty())
        return true;
    ComPtr<ID3D11Device> owner;
    // GetDevice adds a reference, which the ComPtr gives back on return.
    vertexBuffer_->GetDevice(owner.put());
    return owner.get() == device;
}

HRESULT CBufferBase::createImmutable(ID3D11Device* device, std::span<const std::byte> vertices,
                                     std::span<const std::byte> indices)
{
    // Both go first, so that an empty or failed call leaves nothing of the previous mesh to be
    // drawn.
    vertexBuffer_.reset();
    indexBuffer_.reset();
    if (vertices.empty() || indices.empty())
        return S_FALSE;
    KV_PROPAGATE(createD3dBuffer(device, D3D11_BIND_VERTEX_BUFFER, D3D11_USAGE_IMMUTABLE, vertices.size(),
                                 vertices.data(), vertexBuffer_));
    return createD3dBuffer(device, D3D11_BIND_INDEX_BUFFER, D3D11_USAGE_IMMUTABLE, indices.size(), indices.data(),
                           indexBuffer_);
}

void CBufferBase::drawIndexed(ID3D11DeviceContext* context, const Range& range) const
{
    if (isEmpty() || range.indexCount == 0)
        return;
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, vertexBuffer_.address(), &vertexStride_, &offset);
    context->IASetIndexBuffer(indexBuffer_.get(), indexFormat_, 0);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY(range.topology));
    context->DrawIndexed(range.indexCount, range.firstIndex, range.baseVertex);
}

} // namespace kelvane::win
