/*
 * Fills in Direct3D 11 descriptors and wraps the short call sequences for buffers, passes and
 * read-back. No state is kept between calls. The descriptor functions return plain values that a
 * caller can adjust before creating the object, as stagingDesc does with the result of
 * textureDesc. The functions that take a context change its bindings and leave them so for the
 * draws that follow.
 */
#include "kvnative/view/gpuresources.h"

#include <cfloat>
#include <utility>

namespace kelvane::win {

HRESULT createD3dBuffer(ID3D11Device* device, UINT bindFlags, D3D11_USAGE usage, std::size_t bytes, const void* data,
                        ComPtr<ID3D11Buffer>& buffer)
{
    // Whatever happens next, the caller no longer holds the old buffer, so a failure leaves null
    // and not stale content.
    buffer.reset();
    // ByteWidth has 32 bits. Without this test a request of 4 GiB + 16 bytes would be cut to 16
    // and succeed.
    if (!std::in_range<UINT>(bytes))
        return E_OUTOFMEMORY;
    const D3D11_BUFFER_DESC desc{.ByteWidth = UINT(bytes),
                                 .Usage = usage,
                                 .BindFlags = bindFlags,
                                 .CPUAccessFlags = usage == D3D11_USAGE_DYNAMIC ? UINT(D3D11_CPU_ACCESS_WRITE) : 0};
    const D3D11_SUBRESOURCE_DATA initial{.pSysMem = data};
    return device->CreateBuffer(&desc, data ? &initial : nullptr, buffer.put());
}

D3D11_TEXTURE2D_DESC textureDesc(PixelSize size, DXGI_FORMAT format, UINT bindFlags, UINT sampleCount)
{
    return {.Width = size.width,
            .Height = size.height,
            .MipLevels = 1,
            .ArraySize = 1,
            .Format = format,
            .SampleDesc = {sampleCount, 0},
            .Usage = D3D11_USAGE_DEFAULT,
            .BindFlags = bindFlags};
}

D3D11_TEXTURE2D_DESC stagingDesc(PixelSize size, DXGI_FORMAT format)
{
    // Staging textures cannot be bound to the pipeline, hence no bind flags.
    D3D11_TEXTURE2D_DESC desc = textureDesc(size, format, 0);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    return desc;
}

D3D11_SAMPLER_DESC samplerDesc(D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address, Float4 border, UINT anisotropy)
{
    return {.Filter = filter,
            .AddressU = address,
            .AddressV = address,
            .AddressW = address,
            .MaxAnisotropy = anisotropy,
            .ComparisonFunc = D3D11_COMPARISON_NEVER,
            .BorderColor = {border.x, border.y, border.z, border.w},
            .MinLOD = -FLT_MAX,
            .MaxLOD = FLT_MAX};
}

D3D11_RASTERIZER_DESC rasterizerDesc(D3D11_CULL_MODE culling)
{
    // The fields not named are zero. That differs from Direct3D's own default in DepthClipEnable,
    // which is TRUE there.
    return {.FillMode = D3D11_FILL_SOLID, .CullMode = culling};
}

D3D11_DEPTH_STENCIL_DESC depthStencilDesc(D3D11_COMPARISON_FUNC depthTest)
{
    // Zero is no valid stencil operation or comparison, so these are spelled out even though the
    // stencil is off. A caller can then switch it on and change only what it needs.
    constexpr D3D11_DEPTH_STENCILOP_DESC kKeep{D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP,
                                               D3D11_COMPARISON_ALWAYS};
    return {.DepthEnable = TRUE,
            .DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL,
            .DepthFunc = depthTest,
            .StencilEnable = FALSE,
            .StencilReadMask = 0xFF,
            .StencilWriteMask = 0xFF,
            .FrontFace = kKeep,
            .BackFace = kKeep};
}

void setViewport(ID3D11DeviceContext* context, PixelSize size, Float2 topLeft)
{
    const D3D11_VIEWPORT viewport{topLeft.x, topLeft.y, float(size.width), float(size.height), 0, 1};
    context->RSSetViewports(1, &viewport);
}

void beginPass(ID3D11DeviceContext* context, ID3D11RenderTargetView* target, ID3D11DepthStencilView* depthStencil,
               PixelSize size)
{
    constexpr float kTransparent[4] = {};
    // A null target makes a pass that writes depth and stencil alone.
    context->OMSetRenderTargets(1, &target, depthStencil);
    if (target)
        context->ClearRenderTargetView(target, kTransparent);
    if (depthStencil)
        context->ClearDepthStencilView(depthStencil, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1, 0);
    setViewport(context, size);
}

void drawWithoutBuffers(ID3D11DeviceContext* context, UINT vertexCount)
{
    // A strip of n vertices gives n - 2 triangles, so 4 vertices make a quad. An effect without an
    // input layout must be bound beforehand.
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->Draw(vertexCount, 0);
}

HRESULT writeDynamicBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, std::span<const std::byte> bytes)
{
    D3D11_MAPPED_SUBRESOURCE mapped;
    // Discarding gives fresh memory while the GPU may still read the old. The previous content is
    // lost entirely: if `bytes` is shorter than the buffer, the rest is undefined.
    KV_PROPAGATE(context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    std::memcpy(mapped.pData, bytes.data(), bytes.size());
    context->Unmap(buffer, 0);
    return S_OK;
}

HRESULT readTexture(ID3D11DeviceContext* context, ID3D11Texture2D* source, ID3D11Texture2D* staging,
                    std::size_t texelBytes, void* rows, std::size_t pitch)
{
    D3D11_TEXTURE2D_DESC desc;
    staging->GetDesc(&desc);
    // CopyResource needs two textures of the same size and compatible formats.
    context->CopyResource(staging, source);

    D3D11_MAPPED_SUBRESOURCE mapped;
    KV_PROPAGATE(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
    // The driver may pad its rows, so they are copied one at a time. For example, 100 texels of 4
    // bytes fill 400 bytes while RowPitch may be 512.
    for (std::size_t y = 0; y < desc.Height; ++y)
        std::memcpy(static_cast<std::byte*>(rows) + y * pitch,
                    static_cast<const std::byte*>(mapped.pData) + y * mapped.RowPitch, desc.Width * texelBytes);
    context->Unmap(staging, 0);
    return S_OK;
}

} // namespace kelvane::win
