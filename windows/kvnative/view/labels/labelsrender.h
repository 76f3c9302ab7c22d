// The four labels that name the sides of the base platform. The caller applies their effect before the draw, and
// holds a RenderLock.
#pragma once

#include "kvcore/utils/box.h"
#include "kvnative/view/quads.h"

namespace kelvane::win {

class CLabelsRender {
public:
    // `platform` is the box of the base platform as it stands in the scene, in millimetres.
    HRESULT Create(ID3D11Device* device, ID3D11DeviceContext* context, const Box& platform);
    HRESULT createMesh(ID3D11Device* device, const Box& platform);

    void setColor(ID3D11DeviceContext* context, std::uint32_t color);
    void draw(ID3D11DeviceContext* context) const;

private:
    TintedTexture texture_;
    CTexturedBuffer mesh_;
};

} // namespace kelvane::win
