// Small steps that every renderer takes with Direct3D 11: describing, creating, filling and reading back resources.
// They log nothing, so that a failure appears under the caller's name. Those given a context require a RenderLock.
#pragma once

#include "kvcore/utils/vector.h"
#include "kvnative/utils/comptr.h"

#include <cstring>
#include <d3d11.h>
#include <span>

namespace kelvane::win {

struct PixelSize {
    UINT width = 0;
    UINT height = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// One of the colour scheme's single colours, 0xAABBGGRR, as red, green, blue and alpha.
constexpr Float4 unpackColor(std::uint32_t color)
{
    return {(color & 0xFF) / 255.f, (color >> 8 & 0xFF) / 255.f, (color >> 16 & 0xFF) / 255.f, (color >> 24) / 255.f};
}

// `data` may be null unless the buffer is immutable. A dynamic buffer can be mapped for writing.
HRESULT createD3dBuffer(ID3D11Device* device, UINT bindFlags, D3D11_USAGE usage, std::size_t bytes, const void* data,
                        ComPtr<ID3D11Buffer>& buffer);

// One mip level, default usage.
D3D11_TEXTURE2D_DESC textureDesc(PixelSize size, DXGI_FORMAT format, UINT bindFlags, UINT sampleCount = 1);

// A texture that the CPU can read.
D3D11_TEXTURE2D_DESC stagingDesc(PixelSize size, DXGI_FORMAT format);

// The same addressing on all axes, every mip level, no comparison.
D3D11_SAMPLER_DESC samplerDesc(D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address, Float4 border = {},
                               UINT anisotropy = 1);

// Solid, clockwise front faces, no bias, no depth clipping.
D3D11_RASTERIZER_DESC rasterizerDesc(D3D11_CULL_MODE culling);

// Depth test and depth writes on, stencil off.
D3D11_DEPTH_STENCIL_DESC depthStencilDesc(D3D11_COMPARISON_FUNC depthTest = D3D11_COMPARISON_LESS);

// Depths from 0 to 1.
void setViewport(ID3D11DeviceContext* context, PixelSize size, Float2 topLeft = {});

// Binds the targets, either of which may be null, and a viewport of this size, and clears them: the colour and the
// stencil to 0, the depth to 1.
void beginPass(ID3D11DeviceContext* context, ID3D11RenderTargetView* target, ID3D11DepthStencilView* depthStencil,
               PixelSize size);

// Draws a triangle strip that the vertex shader makes up from the vertex ids.
void drawWithoutBuffers(ID3D11DeviceContext* context, UINT vertexCount);

// Replaces the content of a dynamic buffer, which must be large enough.
HRESULT writeDynamicBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, std::span<const std::byte> bytes);

// Copies `source` into its staging twin, waits for the GPU and stores the rows `pitch` bytes apart.
HRESULT readTexture(ID3D11DeviceContext* context, ID3D11Texture2D* source, ID3D11Texture2D* staging,
                    std::size_t texelBytes, void* rows, std::size_t pitch);

// The same into an array of width x height texels.
template <class Texel>
HRESULT readTexture(ID3D11DeviceContext* context, ID3D11Texture2D* source, ID3D11Texture2D* staging, Texel* texels)
{
    D3D11_TEXTURE2D_DESC desc;
    staging->GetDesc(&desc);
    return readTexture(context, source, staging, sizeof(Texel), texels, desc.Width * sizeof(Texel));
}

// A constant buffer that remembers its content, so that setting the same again uploads nothing.
// `Content` must have no implicit padding.
template <class Content>
class ConstantBuffer {
    static_assert(sizeof(Content) % 16 == 0);

public:
    HRESULT Create(ID3D11Device* device, const Content& content = {})
    {
        content_ = content;
        return createD3dBuffer(device, D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_DEFAULT, sizeof content_, &content_,
                               buffer_);
    }

    void update(ID3D11DeviceContext* context, const Content& content)
    {
        if (std::memcmp(&content, &content_, sizeof content_) == 0)
            return;
        content_ = content;
        context->UpdateSubresource(buffer_.get(), 0, nullptr, &content_, 0, 0);
    }

    ID3D11Buffer* get() const { return buffer_.get(); }
    ID3D11Buffer* const* address() const { return buffer_.address(); }

private:
    Content content_{};
    ComPtr<ID3D11Buffer> buffer_;
};

} // namespace kelvane::win
