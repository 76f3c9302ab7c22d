// The normal map of ring supports: one model drawn from straight below into a target whose texels are the columns of
// the job's voxels, each holding the normal of the lowest surface over it, turned to face up (see NormalPixels).
//
// Create and Render require a RenderLock: they use the immediate context and read the scene.
#pragma once

#include "kvcore/image/image8.h"
#include "kvcore/mesh/scene.h"
#include "kvcore/platform/filestreams.h"
#include "kvcore/slicing/blockstorage/blocks.h"
#include "kvnative/supports/rings/normalmesh.h"
#include "kvnative/view/fx2/shaders2.h"
#include "kvnative/view/gpuresources.h"

namespace kelvane::win {

class CNormalRender final : iSceneRenderSink {
public:
    // Sizes the target for the volume, unless it has that size already. An empty `debugFolder` writes no pictures.
    HRESULT Create(ID3D11Device* device, const EffectSet& effects, const VoxelBox& box, Double3 voxelsPerMm,
                   const CalibrationGrid& grid, const Path& debugFolder);

    // S_FALSE, drawing nothing and keeping the last map, when the scene has no triangle of that model.
    HRESULT Render(ID3D11Device* device, ID3D11DeviceContext* context, Scene& scene, std::uint8_t modelId);

    // The last map read back, row after row.
    std::span<const std::uint32_t> normals() const { return normals_; }

private:
    HRESULT createRenderTarget(ID3D11Device* device, PixelSize size);
    HRESULT draw(ID3D11Device* device, ID3D11DeviceContext* context);
    HRESULT getNormals(ID3D11DeviceContext* context);
    HRESULT dbgGetDepth(ID3D11Device* device, ID3D11DeviceContext* context);
    void OnVisual(const Matrix& world, SceneNode& node, bool visible) override;

    std::uint8_t watchedModelId_ = kNoModelId;
    PixelSize size_;
    Path debugFolder_;
    Effect effect_;
    Matrix voxelScale_;
    Matrix viewProjection_;
    Float3 mmPerVoxel_{1, 1, 1};
    NormalRenderMesh mesh_;
    std::vector<std::uint32_t> normals_;

    ComPtr<ID3D11Texture2D> colorTexture_;
    ComPtr<ID3D11Texture2D> colorStaging_;
    ComPtr<ID3D11RenderTargetView> renderTargetView_;
    ComPtr<ID3D11Texture2D> depthTexture_;
    ComPtr<ID3D11DepthStencilView> depthStencilView_;
    ComPtr<ID3D11DepthStencilState> depthStencilState_;
    ComPtr<ID3D11RasterizerState> rasterizerState_;
    // Only for the pictures, and made when they are first wanted.
    ComPtr<ID3D11Texture2D> depthStaging_;
    Image8 depthImage_;
};

} // namespace kelvane::win
