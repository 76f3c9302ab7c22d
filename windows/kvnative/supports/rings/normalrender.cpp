/*
 * Draws one model of a scene into a small off-screen target and copies the resulting normals to
 * CPU memory. Create has to run first, since it makes the target and sets the effect, the warp and
 * the matrices that Render depends on. Render then traverses the scene, which calls back into
 * OnVisual to gather the model's triangles in mesh_; draw rasterises them and getNormals fills
 * normals_. With a debug folder set, the colour target is also dumped and the depth buffer is
 * turned into a grey picture.
 */
#include "kvnative/supports/rings/normalrender.h"

#include "kvcore/image/pngcodec.h"
#include "kvnative/supports/rings/ddsfile.h"
#include "kvnative/view/buffers/simplebuffer.h"

namespace kelvane::win {
namespace {

// Four signed bytes per texel, so that components below zero survive and a texel fills exactly one
// 32-bit element of normals_.
constexpr DXGI_FORMAT kNormalFormat = DXGI_FORMAT_R8G8B8A8_SNORM;
constexpr DXGI_FORMAT kDepthFormat = DXGI_FORMAT_D16_UNORM;
// Depth 1.0 in 16 bits. The depth picture treats it as a texel where nothing was drawn.
constexpr std::uint16_t kFarDepth = 0xFFFF;

// Seen from below: the voxels' x and y are the scene's negated, and depth grows with z from a voxel below the box.
Matrix viewFromBelow(const VoxelBox& box)
{
    const Matrix view = matrixLookToLH({0, 0, -1}, {0, 0, -1}, {0, 1, 0});
    const Float3 low = box.origin.as<float>(), high = box.end.as<float>();
    // The half voxel puts voxel coordinates on texel centres: a box from x = 10 to 14 spans 9.5 to
    // 13.5, so x = 10 is the middle of the first of four texels. View z is -z - 1, which is why
    // the z limits are negated: with z from 0 to 100, z = -1 gets depth 0 and z = 99 gets depth 1.
    const Matrix projection =
        orthographicOffCenterLH(low.x - 0.5f, high.x - 0.5f, 0.5f - high.y, 0.5f - low.y, -low.z, -high.z);
    return view * projection;
}

} // namespace

HRESULT CNormalRender::Create(ID3D11Device* device, const EffectSet& effects, const VoxelBox& box, Double3 voxelsPerMm,
                              const CalibrationGrid& grid, const Path& debugFolder)
{
    debugFolder_ = debugFolder;
    const Int3 extent = box.size();
    // A negative extent would wrap to a huge UINT (-1 becomes 4294967295); clamped to 0, it makes
    // Direct3D refuse the texture.
    KV_CHECK(createRenderTarget(device, {UINT(std::max(extent.x, 0)), UINT(std::max(extent.y, 0))}));
    // The reciprocal per axis: 20 voxels per mm give 0.05 mm per voxel. A zero component would
    // give infinity.
    mmPerVoxel_ = (Double3{1, 1, 1} / voxelsPerMm).as<float>();
    effect_ = effects.getEffect(EffectId::Normals);
    mesh_.setWarp(QuadraticWarp(grid, voxelsPerMm.xy()));
    voxelScale_ = Matrix::scaling(voxelsPerMm.as<float>());
    viewProjection_ = viewFromBelow(box);
    return S_OK;
}

HRESULT CNormalRender::createRenderTarget(ID3D11Device* device, PixelSize size)
{
    if (size == size_ && renderTargetView_)
        return S_FALSE;
    colorTexture_ = {}, colorStaging_ = {}, renderTargetView_ = {};
    // depthStaging_ has to go as well: dbgGetDepth makes one only when there is none, so a
    // leftover would keep the former size.
    depthTexture_ = {}, depthStencilView_ = {}, depthStaging_ = {};
    depthStencilState_ = {}, rasterizerState_ = {};

    const D3D11_TEXTURE2D_DESC color = textureDesc(size, kNormalFormat, D3D11_BIND_RENDER_TARGET);
    const D3D11_TEXTURE2D_DESC colorCopy = stagingDesc(size, kNormalFormat);
    const D3D11_TEXTURE2D_DESC depth = textureDesc(size, kDepthFormat, D3D11_BIND_DEPTH_STENCIL);
    KV_CHECK(device->CreateTexture2D(&color, nullptr, colorTexture_.put()));
    KV_CHECK(device->CreateTexture2D(&colorCopy, nullptr, colorStaging_.put()));
    KV_CHECK(device->CreateRenderTargetView(colorTexture_.get(), nullptr, renderTargetView_.put()));
    KV_CHECK(device->CreateTexture2D(&depth, nullptr, depthTexture_.put()));
    KV_CHECK(device->CreateDepthStencilView(depthTexture_.get(), nullptr, depthStencilView_.put()));

    // Depth grows upwards, so LESS lets the lowest surface win whatever the order of the
    // triangles; at equal depth the first one drawn stays.
    const D3D11_DEPTH_STENCIL_DESC depthState = depthStencilDesc(D3D11_COMPARISON_LESS);
    // Without culling, the winding of a triangle does not decide whether it is drawn.
    D3D11_RASTERIZER_DESC rasterizer = rasterizerDesc(D3D11_CULL_NONE);
    // Cuts off what lies outside the box in z; without clipping, it would be drawn with its depth
    // clamped to the limit.
    rasterizer.DepthClipEnable = TRUE;
    KV_CHECK(device->CreateDepthStencilState(&depthState, depthStencilState_.put()));
    KV_CHECK(device->CreateRasterizerState(&rasterizer, rasterizerState_.put()));

    size_ = size;
    normals_.resize(std::size_t(size.width) * size.height, 0);
    return S_OK;
}

void CNormalRender::OnVisual(const Matrix&, SceneNode& node, bool visible)
{
    const std::shared_ptr<const TriangleMesh> model = node.triangleMesh();
    if (!visible || !model || model->topology != Topology::TriangleList || node.modelId != watchedModelId_ ||
        model->visualKind != VisualKind::Model)
        return;
    // Row-vector order: the node's own matrix applies first, then the scale from mm to voxels. The
    // matrix handed in by the traversal is not used.
    mesh_.appendSubdividedMesh(node.localMatrix() * voxelScale_, *model);
}

HRESULT CNormalRender::Render(ID3D11Device* device, ID3D11DeviceContext* context, Scene& scene, std::uint8_t modelId)
{
    // Must be set before the traversal, because OnVisual compares each node with it.
    watchedModelId_ = modelId;
    mesh_.clear();
    scene.traverse(*this, Matrix{});
    if (mesh_.empty())
        return S_FALSE;

    KV_CHECK(draw(device, context));
    KV_CHECK(getNormals(context));
    if (!debugFolder_.empty()) {
        KV_CHECK(dbgGetDepth(device, context));
        KV_CHECK(writeGrayscale(appendPath(debugFolder_, "heights_gpu.png"), depthImage_));
    }
    return S_OK;
}

HRESULT CNormalRender::draw(ID3D11Device* device, ID3D11DeviceContext* context)
{
    TriangleMesh projected(VisualKind::Textured);
    // The view and projection go in here; draw itself sets no matrix on the context.
    mesh_.encodeRenderNormals(projected, viewProjection_, mmPerVoxel_);
    CSimpleBuffer buffer;
    // Logged by the buffer and by Render, which drew nothing.
    KV_PROPAGATE(buffer.Create(device, projected));

    beginPass(context, renderTargetView_.get(), depthStencilView_.get(), size_);
    // No blending and all samples enabled, so that encoded normals are stored as they are and
    // never mixed with what the target holds.
    context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    context->OMSetDepthStencilState(depthStencilState_.get(), 0);
    context->RSSetState(rasterizerState_.get());
    effect_.bind(context);
    buffer.draw(context);
    // Unbinds colour and depth before the copies that read them.
    context->OMSetRenderTargets(0, nullptr, nullptr);
    return S_OK;
}

HRESULT CNormalRender::getNormals(ID3D11DeviceContext* context)
{
    // The dump gets only the staging texture, so that has to be filled first.
    context->CopyResource(colorStaging_.get(), colorTexture_.get());
    if (!debugFolder_.empty())
        KV_CHECK(dumpTextureDds(context, colorStaging_.get(), appendPath(debugFolder_, "normals_gpu.dds")));
    KV_CHECK(readTexture(context, colorTexture_.get(), colorStaging_.get(), normals_.data()));
    return S_OK;
}

HRESULT CNormalRender::dbgGetDepth(ID3D11Device* device, ID3D11DeviceContext* context)
{
    if (!depthStaging_) {
        const D3D11_TEXTURE2D_DESC copy = stagingDesc(size_, kDepthFormat);
        KV_CHECK(device->CreateTexture2D(&copy, nullptr, depthStaging_.put()));
    }
    std::vector<std::uint16_t> depths(std::size_t(size_.width) * size_.height);
    KV_CHECK(readTexture(context, depthTexture_.get(), depthStaging_.get(), depths.data()));
    KV_CHECK(depthImage_.create({std::int32_t(size_.width), std::int32_t(size_.height)}));

    std::uint32_t nearest = kFarDepth, farthest = 0;
    for (const std::uint16_t d : depths)
        if (d < kFarDepth)
            nearest = std::min<std::uint32_t>(nearest, d), farthest = std::max<std::uint32_t>(farthest, d);
    std::ranges::fill(depthImage_.pixels(), std::uint8_t(0));
    // Lower surfaces come out brighter. For depths from 1000 to 1500, 1000 gives 500 * 255 / 501 =
    // 254 and 1500 gives 0, the same as the background. The + 1 keeps the divisor above zero when
    // all drawn texels share one depth.
    for (std::size_t i = 0; i < depths.size(); ++i)
        if (depths[i] != kFarDepth)
            depthImage_.pixels()[i] = std::uint8_t((farthest - depths[i]) * 255 / (farthest - nearest + 1));
    return S_OK;
}

} // namespace kelvane::win
