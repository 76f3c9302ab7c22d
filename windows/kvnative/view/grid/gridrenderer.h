// The millimetre grid on the floor and the four walls of the build volume. The caller applies the grid effect before
// each draw, and holds a RenderLock.
#pragma once

#include "kvnative/view/quads.h"

namespace kelvane::win {

class CGridRenderer {
public:
    HRESULT Create(ID3D11Device* device);

    // For the present build size.
    HRESULT createMesh(ID3D11Device* device);

    void setFloorColor(ID3D11DeviceContext* context, std::uint32_t color);

    // The floor shows from both sides, the walls only from inside.
    void drawFloor(ID3D11DeviceContext* context) const { floor_.draw(context); }
    void drawWalls(ID3D11DeviceContext* context) const { walls_.draw(context); }

private:
    struct GridBuffer {
        TintedTexture texture;
        CTexturedBuffer mesh;

        void draw(ID3D11DeviceContext* context) const;
    };

    GridBuffer floor_;
    GridBuffer walls_;
};

} // namespace kelvane::win
