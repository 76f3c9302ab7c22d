// Small meshes that share an effect and come and go often, back to back in one pair of dynamic buffers: the overlay
// lines, the cross-section, the preview of a support.
//
// Each frame names the meshes afresh. They are uploaded only when they are not the ones of the frame before, or after
// invalidate; showing or hiding one costs nothing.
#pragma once

#include "kvcore/mesh/scenenode.h"
#include "kvnative/view/buffers/simplebuffer.h"

#include <vector>

namespace kelvane::win {

class CMergedBuffer final : public CBufferBase {
public:
    using Nodes = std::span<const SceneNode* const>;

    CMergedBuffer() : CBufferBase(kMeshVertexStride, DXGI_FORMAT_R32_UINT) {}

    // For when the geometry has changed under the same nodes.
    void invalidate() { stale_ = true; }

    // S_FALSE when nothing had to be uploaded. After a failure nothing is drawn, and the next frame tries again.
    HRESULT buildFinish(ID3D11Device* device, ID3D11DeviceContext* context, Nodes nodes);

    void draw(ID3D11DeviceContext* context, Extent extent) const;

private:
    struct Entry {
        std::uint32_t nodeId;
        Range range;
        UINT partIndexCount;
        bool visible;
    };

    HRESULT rebuild(ID3D11Device* device, ID3D11DeviceContext* context, Nodes nodes);

    std::vector<Entry> entries_;
    bool stale_ = false;
};

} // namespace kelvane::win
