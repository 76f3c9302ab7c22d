// Small meshes that share an effect and come and go often, back to back in one pair of dynamic buffers: the overlay
// lines, the cross-section, the preview of a support.
//
// Each frame names the meshes afresh with add and ends with buildFinish. They are uploaded only when they are not the
// ones of the frame before, or after invalidate; showing or hiding one costs nothing.
#pragma once

#include "kvcore/mesh/scenenode.h"
#include "kvnative/view/buffers/simplebuffer.h"

#include <vector>

namespace kelvane::win {

class CMergedBuffer final : public CBufferBase {
public:
    CMergedBuffer() : CBufferBase(kMeshVertexStride, DXGI_FORMAT_R32_UINT) {}

    // The node and its mesh must stay as they are until buildFinish.
    void add(const SceneNode& node, bool visible) { pending_.push_back({&node, visible}); }

    // For when the geometry has changed under the same nodes.
    void invalidate() { stale_ = true; }

    // S_FALSE when nothing had to be uploaded. After a failure nothing is drawn, and the next frame tries again.
    HRESULT buildFinish(ID3D11Device* device, ID3D11DeviceContext* context);

    void draw(ID3D11DeviceContext* context, Extent extent) const;

private:
    struct Item {
        const SceneNode* node;
        bool visible;
    };
    struct Entry {
        std::uint32_t nodeId;
        Range range;
        UINT partIndexCount;
        bool visible;
    };

    bool holds(std::span<const Item> items) const;
    HRESULT rebuild(ID3D11Device* device, ID3D11DeviceContext* context, std::span<const Item> items);

    std::vector<Item> pending_;
    std::vector<Entry> entries_;
    bool stale_ = false;
};

} // namespace kelvane::win
