// What the grid and the labels are both made of: a few rectangles that show a one-channel texture in one colour.
#pragma once

#include "kvnative/view/buffers/texturedbuffer.h"
#include "kvnative/view/fx2/shaderparams.h"
#include "kvnative/view/gpuresources.h"

#include <vector>

namespace kelvane::win {

class QuadList {
public:
    static constexpr UINT kIndicesPerQuad = 6;

    // The quad is seen from the side on which a, b, c run clockwise; d lies opposite a.
    void add(const VertexPositionTexcoord& a, const VertexPositionTexcoord& b, const VertexPositionTexcoord& c,
             const VertexPositionTexcoord& d)
    {
        for (const std::size_t corner : {0, 1, 2, 2, 1, 3})
            indices_.push_back(std::uint16_t(vertices_.size() + corner));
        vertices_.insert(vertices_.end(), {a, b, c, d});
    }

    HRESULT upload(ID3D11Device* device, CTexturedBuffer& buffer) const
    {
        return buffer.Create(device, vertices_, indices_);
    }

private:
    std::vector<VertexPositionTexcoord> vertices_;
    std::vector<std::uint16_t> indices_;
};

struct TintedTexture {
    ComPtr<ID3D11ShaderResourceView> view;
    ComPtr<ID3D11SamplerState> sampler;
    ConstantBuffer<sGridParams> color;

    void bind(ID3D11DeviceContext* context) const
    {
        context->PSSetShaderResources(0, 1, view.address());
        context->PSSetSamplers(0, 1, sampler.address());
        context->PSSetConstantBuffers(sGridParams::kSlot, 1, color.address());
    }
};

} // namespace kelvane::win
