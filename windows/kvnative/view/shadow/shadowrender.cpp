/*
 * Fills the shadow texture in two passes that share texture slot 0. Create makes the textures and
 * the sampler once; update redraws both textures, with this object as the sink of the scene's
 * traversal, so OnVisual depends on the context_ and lightMatrix_ that update sets beforehand.
 * bind just puts the finished texture in the slot, so a frame whose shadow still holds needs no
 * update.
 */
#include "kvnative/view/shadow/shadowrender.h"

#include "kvnative/view/buffers/gpubufferinterop.h"
#include "kvnative/view/fx2/camera.h"

namespace kelvane::win {
namespace {

constexpr PixelSize kDepthMapSize{256, 256};
constexpr PixelSize kShadowSize{512, 512};

// Supports count as this much higher than they are, or a forest of them would blacken the plate.
constexpr Matrix kSupportsLift = Matrix::translation({0, 0, 0.12f});

// The build area fills the map exactly; the plate has depth 0 and the top of the build volume depth 1.
Matrix computeLightMatrix()
{
    // Depth is (z + 1) / 2: the plate at z = -1 gives 0, the middle of the volume gives 0.5, and
    // the supports' lift of 0.12 adds 0.06.
    const Float2 size = workAreaHalfSize() * 2;
    return matrixLookToLH({0, 0, -1}, {0, 0, 1}, {0, 1, 0}) * orthographicLH(size.x, size.y, 0, 2);
}

void bindTexture(ID3D11DeviceContext* context, ID3D11ShaderResourceView* view, ID3D11SamplerState* sampler)
{
    context->PSSetShaderResources(0, 1, &view);
    context->PSSetSamplers(0, 1, &sampler);
}

} // namespace

HRESULT ShadowRender::Create(ID3D11Device* device, RenderState& renderState)
{
    device_ = device;
    renderState_ = &renderState;
    KV_CHECK(casterConstants_.Create(device));
    KV_CHECK(createDepthMap());
    KV_CHECK(createShadowTexture());

    // Beyond either texture nothing casts a shadow.
    const auto sampler = samplerDesc(D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_BORDER, {1, 1, 1, 1});
    KV_CHECK(device->CreateSamplerState(&sampler, sampler_.put()));
    return S_OK;
}

void ShadowRender::update(ID3D11DeviceContext* context, Scene& scene)
{
    context_ = context;
    lightMatrix_ = computeLightMatrix();
    renderState_->forgetBindings();

    // An earlier bind may have left the shadow texture in slot 0, and Direct3D does not let a
    // texture be read and drawn to at once.
    bindTexture(context, nullptr, nullptr);
    drawCasters(scene);
    filterDepthMap();
    // The shadow texture must stop being a target before bind offers it to a shader, or Direct3D
    // would put null in the slot.
    context->OMSetRenderTargets(0, nullptr, nullptr);
    context->Flush();
}

void ShadowRender::bind(ID3D11DeviceContext* context) const
{
    bindTexture(context, shadowView_.get(), sampler_.get());
}

HRESULT ShadowRender::createDepthMap()
{
    // Typeless, because the same memory is written as D16 depth and read back as R16; a texture
    // typed as D16 could not have the second view.
    const auto desc =
        textureDesc(kDepthMapSize, DXGI_FORMAT_R16_TYPELESS, D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE);
    const D3D11_DEPTH_STENCIL_VIEW_DESC target{.Format = DXGI_FORMAT_D16_UNORM,
                                               .ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D};
    const D3D11_SHADER_RESOURCE_VIEW_DESC view{
        .Format = DXGI_FORMAT_R16_UNORM, .ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D, .Texture2D = {.MipLevels = 1}};

    // The two views keep the texture alive once this pointer is gone.
    ComPtr<ID3D11Texture2D> texture;
    KV_PROPAGATE(device_->CreateTexture2D(&desc, nullptr, texture.put()));
    KV_PROPAGATE(device_->CreateDepthStencilView(texture.get(), &target, depthTarget_.put()));
    return device_->CreateShaderResourceView(texture.get(), &view, depthView_.put());
}

HRESULT ShadowRender::createShadowTexture()
{
    const auto desc =
        textureDesc(kShadowSize, DXGI_FORMAT_B8G8R8A8_UNORM, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    ComPtr<ID3D11Texture2D> texture;
    KV_PROPAGATE(device_->CreateTexture2D(&desc, nullptr, texture.put()));
    KV_PROPAGATE(device_->CreateRenderTargetView(texture.get(), nullptr, shadowTarget_.put()));
    return device_->CreateShaderResourceView(texture.get(), nullptr, shadowView_.put());
}

void ShadowRender::drawCasters(Scene& scene)
{
    beginPass(context_, nullptr, depthTarget_.get(), kDepthMapSize);
    renderState_->applyEffect(context_, casterConstants_.get(), {EffectId::ShadowCaster});
    scene.traverse(*this, Matrix{});
}

void ShadowRender::filterDepthMap()
{
    // This takes the depth map off the output, so it has to come before the map is bound for
    // reading.
    beginPass(context_, shadowTarget_.get(), nullptr, kShadowSize);
    renderState_->applyEffect(context_, nullptr, {EffectId::ShadowFilter});
    bindTexture(context_, depthView_.get(), sampler_.get());
    drawWithoutBuffers(context_, 4);
}

void ShadowRender::OnVisual(const Matrix& world, SceneNode& node, bool visible)
{
    const VisualKind kind = node.drawable->visualKind;
    if (!visible || (kind != VisualKind::Model && kind != VisualKind::Supports))
        return;
    const auto buffer = gpuBufferOn(device_, *node.drawable);
    if (!buffer)
        return;

    const Matrix placement = kind == VisualKind::Supports ? world * kSupportsLift : world;
    // One constant buffer serves the casters in turn, so it is rewritten just before the draw that
    // reads it. HLSL takes matrices by columns by default, hence the transpose.
    casterConstants_.update(context_, {.worldViewProj = matrixTranspose(placement * lightMatrix_)});
    // Whole even while the camera is below: the shadow is kept for when it comes back up.
    buffer->draw(context_, Extent::Whole);
}

} // namespace kelvane::win
