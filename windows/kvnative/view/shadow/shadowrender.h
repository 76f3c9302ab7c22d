// The soft shadow on the base plate. The models and supports are drawn from straight below into a small depth map,
// which a filter turns into a texture: the darker, the closer something comes to the plate.
// Every call with a context requires a RenderLock.
#pragma once

#include "kvcore/mesh/scene.h"
#include "kvnative/view/fx2/shaderparams.h"
#include "kvnative/view/gpuresources.h"
#include "kvnative/view/renderstate.h"

namespace kelvane::win {

class ShadowRender final : iSceneRenderSink {
public:
    // Both must outlive the shadow.
    HRESULT Create(ID3D11Device* device, RenderState& renderState);

    // Leaves no render target bound, and a viewport of its own.
    void update(ID3D11DeviceContext* context, Scene& scene);

    // For the base plate's pixel shader.
    void bind(ID3D11DeviceContext* context) const;

private:
    HRESULT createDepthMap();
    HRESULT createShadowTexture();
    void drawCasters(Scene& scene);
    void filterDepthMap();
    void OnVisual(const Matrix& world, SceneNode& node, bool visible) override;

    ID3D11Device* device_ = nullptr;
    RenderState* renderState_ = nullptr;
    ConstantBuffer<InstanceParams> casterConstants_;

    ComPtr<ID3D11DepthStencilView> depthTarget_;
    ComPtr<ID3D11ShaderResourceView> depthView_;
    ComPtr<ID3D11RenderTargetView> shadowTarget_;
    ComPtr<ID3D11ShaderResourceView> shadowView_;
    ComPtr<ID3D11SamplerState> sampler_;

    // Valid during update.
    ID3D11DeviceContext* context_ = nullptr;
    Matrix lightMatrix_;
};

} // namespace kelvane::win
