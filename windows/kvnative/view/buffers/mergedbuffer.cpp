/*
 * Packs several small meshes into one vertex and one index buffer and draws each as a range of
 * them. buildFinish compares the nodes it is given with the entries of the last upload: unless
 * invalidated, the same ids in the same order only refresh visibility, and anything else goes
 * through rebuild. The entries are both the record of what was uploaded and the list that draw
 * walks, so they are filled only once both uploads have succeeded.
 */
#include "kvnative/view/buffers/mergedbuffer.h"

#include <bit>

namespace kelvane::win {
namespace {

UINT capacity(ID3D11Buffer* buffer)
{
    // Zeroed, so that a missing buffer has capacity 0 and the first bytes to arrive create one.
    D3D11_BUFFER_DESC desc{};
    if (buffer)
        buffer->GetDesc(&desc);
    return desc.ByteWidth;
}

// The buffer grows by powers of two, so that dragging a cross-section through a model soon stops allocating.
HRESULT dynUpdateBuffers(ID3D11Device* device, ID3D11DeviceContext* context, UINT bindFlags,
                         std::span<const std::byte> bytes, ComPtr<ID3D11Buffer>& buffer)
{
    if (bytes.empty())
        return S_FALSE;
    // For example, 5000 bytes get a buffer of 8192, which is then reused for uploads of up to 8192
    // bytes.
    if (bytes.size() > capacity(buffer.get()))
        KV_CHECK_AS("dynGrowBuffers", createD3dBuffer(device, bindFlags, D3D11_USAGE_DYNAMIC,
                                                      std::bit_ceil(bytes.size()), nullptr, buffer));
    KV_CHECK(writeDynamicBuffer(context, buffer.get(), bytes));
    return S_OK;
}

void append(std::vector<std::byte>& target, std::span<const std::byte> bytes)
{
    target.insert(target.end(), bytes.begin(), bytes.end());
}

} // namespace

HRESULT CMergedBuffer::buildFinish(ID3D11Device* device, ID3D11DeviceContext* context, Nodes nodes)
{
    if (stale_ || !std::ranges::equal(nodes, entries_, {}, &SceneNode::id, &Entry::nodeId)) {
        KV_CHECK(rebuild(device, context, nodes));
        return S_OK;
    }
    // The ids matched one to one, so node i belongs to entry i.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        entries_[i].visible = nodes[i]->shown();
    return S_FALSE;
}

void CMergedBuffer::draw(ID3D11DeviceContext* context, Extent extent) const
{
    for (const Entry& entry : entries_) {
        Range range = entry.range;
        if (extent == Extent::FirstPart)
            range.indexCount = entry.partIndexCount;
        if (entry.visible)
            drawIndexed(context, range);
    }
}

HRESULT CMergedBuffer::rebuild(ID3D11Device* device, ID3D11DeviceContext* context, Nodes nodes)
{
    // Cleared before anything can fail: draw then finds nothing, and the next frame's nodes no
    // longer match, which brings them back here.
    entries_.clear();

    std::vector<Entry> entries;
    std::vector<std::byte> vertices, indices;
    for (const SceneNode* node : nodes) {
        const MeshGeometry geometry = node->drawable->getGeometry();
        // The offsets are the sizes so far, so they must be read before this mesh is appended.
        // After a first mesh of 8 vertices and 24 indices, the second gets baseVertex 8 and
        // firstIndex 24, and its indices can go on counting from 0.
        const Range range{.topology = node->drawable->topology,
                          .indexCount = UINT(geometry.indexCount),
                          .firstIndex = UINT(indices.size() / sizeof *geometry.indexData),
                          .baseVertex = INT(vertices.size() / kMeshVertexStride)};
        entries.push_back({node->id, range, UINT(geometry.partIndexCount), node->shown()});
        append(vertices, vertexBytes(geometry));
        append(indices, indexBytes(geometry));
    }
    KV_PROPAGATE(dynUpdateBuffers(device, context, D3D11_BIND_VERTEX_BUFFER, vertices, vertexBuffer_));
    KV_PROPAGATE(dynUpdateBuffers(device, context, D3D11_BIND_INDEX_BUFFER, indices, indexBuffer_));

    entries_ = std::move(entries);
    stale_ = false;
    return S_OK;
}

} // namespace kelvane::win
