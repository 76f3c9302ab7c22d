// The height scale: a label every 10 mm, in one column on either side of the plate, turned to face the camera. It can
// be read off only from the side, so it fades out within three degrees of the horizontal. The caller applies its effect
// before the draw, and holds a RenderLock.
#pragma once

#include "kvnative/view/quads.h"

#include <array>

namespace kelvane::win {

class CHeightLabelsRender {
public:
    HRESULT Create(ID3D11Device* device, ID3D11DeviceContext* context);

    // For the present build height.
    HRESULT createMesh(ID3D11Device* device);

    // `transform` is world x view x projection, and `lookingDown` the cosine between the line of sight and straight
    // down. Returns whether the labels are visible.
    bool updateLayout(const Matrix& transform, float lookingDown);
    void hide() { visible_ = false; }
    bool visible() const { return visible_; }

    void draw(ID3D11DeviceContext* context);

private:
    void placeColumns(const Matrix& transform);

    TintedTexture texture_;
    CTexturedBuffer mesh_;
    Float4 labelColor_;

    // Each column has a buffer of its own, so that a still camera uploads nothing.
    struct Column {
        HeightLabelParams place;
        ConstantBuffer<HeightLabelParams> buffer;
    };
    std::array<Column, 2> columns_;

    bool visible_ = false;
    UINT firstLabel_ = 0;
    float fade_ = 1;
};

} // namespace kelvane::win
