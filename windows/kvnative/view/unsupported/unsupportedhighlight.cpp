/*
 * Turns the job's unsupported areas into what the pixel shader reads: a table from layer to slice,
 * an array of BC4 pictures, a sampler and the distortion constants. Create plans the slices, draws
 * their pictures one after another on the CPU into a single reused BlockTexture, and uploads each
 * before the next is drawn. bind then sets the four resources together, and those that CreateEmpty
 * leaves null are set as null.
 */
#include "kvnative/view/unsupported/unsupportedhighlight.h"

#include "kvcore/config/environment.h"
#include "kvcore/supports/find/areapictures.h"
#include "kvcore/supports/supportscontext.h"
#include "kvcore/utils/scopedtimer.h"
#include "kvcore/utils/text.h"
#include "kvnative/view/fx2/shaderparams.h"
#include "kvnative/view/unsupported/sliceplan.h"

namespace kelvane::win {
namespace {

constexpr UINT kLayerTableSlot = 1; // the slices follow it
constexpr UINT kSamplerSlot = 2;

// A texel stands for 2 x 2 voxels.
Int2 halfPreviewSize()
{
    const PrinterGeometry& geometry = environment().geometry;
    return {geometry.previewWidth / 2, geometry.previewHeight / 2};
}

// The way to the memory size leads from the device through DXGI to its adapter. The output is
// written only when each query has succeeded.
HRESULT getDedicatedVRAM(ID3D11Device* device, std::uint64_t& bytes)
{
    ComPtr<IDXGIDevice> dxgiDevice;
    if (FAILED(device->QueryInterface(__uuidof(IDXGIDevice), dxgiDevice.putVoid()))) {
        logError("Failed to query interface IDXGIDevice");
        return E_NOINTERFACE;
    }
    ComPtr<IDXGIAdapter> adapter;
    DXGI_ADAPTER_DESC desc;
    KV_CHECK(dxgiDevice->GetAdapter(adapter.put()));
    KV_CHECK(adapter->GetDesc(&desc));
    bytes = desc.DedicatedVideoMemory;
    return S_OK;
}

// The slices may take a quarter of the video memory.
std::size_t sliceCapacity(ID3D11Device* device)
{
    // Feature level 10 allows arrays of 512 slices. That limit also serves when the video memory
    // cannot be read, and then no budget applies.
    std::uint64_t videoBytes = 0;
    if (device->GetFeatureLevel() < D3D_FEATURE_LEVEL_11_0 || FAILED(getDedicatedVRAM(device, videoBytes)))
        return D3D10_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION;

    // Reckoned in megabytes: 8192 of video memory give the full 2048, while 256 would give 64 and
    // are raised to the minimum of 128.
    const std::uint64_t budget = std::clamp<std::uint64_t>((videoBytes >> 20) / 4, 128, 2048) << 20;
    const Int2 size = halfPreviewSize();
    // BC4 packs 4 x 4 texels into 8 bytes, half a byte each. A preview of 1440 x 2560 makes slices
    // of 720 x 1280 texels or 460800 bytes, so 128 MB hold 291 of them.
    const std::uint64_t sliceBytes = std::uint64_t(size.x) * std::uint64_t(size.y) / 2;
    return std::size_t(std::min<std::uint64_t>(budget / sliceBytes, D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION));
}

// The shader takes the calibration points for texture coordinates. They are, as they stand, when the plate has as many
// voxels as the preview has pixels and the texture needed no padding; this makes them so in every case.
DistortionParams distortionOf(const SupportsParameters& parameters, const BlockTexture& slice, std::size_t layerCount)
{
    const Double2 plate = (environment().buildSize() * voxelsPerMm(parameters)).xy();
    const Double2 middle = halfPreviewSize().as<double>();
    const Double2 covered = Int2{slice.width, slice.height}.as<double>() * 2;

    DistortionParams distortion{};
    std::ranges::transform(parameters.calibrationGrid, distortion.controlPoints, [&](const auto& point) {
        // With 1004 preview pixels, 900 plate voxels and a slice 504 texels wide, the point 0
        // becomes (-450 + 502) / 1008 = 0.052 and the point 1 becomes (450 + 502) / 1008 = 0.944.
        return ((Double2{point[0] - 0.5, point[1] - 0.5} * plate + middle) / covered).as<float>();
    });
    distortion.layerCount = float(layerCount);
    return distortion;
}

void drawAreas(std::span<const UnsupportedArea> areas, const SupportsSettings& settings, BlockTexture& picture)
{
    // The picture still holds the areas of the slice before.
    picture.clear();
    for (const UnsupportedArea& area : areas) {
        // A debug picture that fails has logged why, and the tint is no worse for it.
        if (!settings.debugFolder.empty())
            std::ignore = dumpTilePng(area, settings.debugFolder);
        rasterizeAreaToBlocks(area, settings, picture);
    }
}

HRESULT updateTex3Slice(ID3D11DeviceContext* context, ID3D11Texture2D* array, UINT slice, const BlockTexture& picture,
                        std::int32_t layer, const Path& debugFolder)
{
    // The pitch counts a row of blocks, not of texels: 720 texels are 180 blocks, or 1440 bytes.
    // The slice number can stand for the subresource index because the texture has a single mip
    // level.
    const UINT pitch = UINT(picture.blocksPerRow) * sizeof picture.blocks[0];
    context->UpdateSubresource(array, slice, nullptr, picture.blocks.data(), pitch, 0);
    if (!debugFolder.empty())
        KV_CHECK(saveBlockTexturePng(picture,
                                     appendPath(debugFolder, formatString("tx-z%04i-s%04i.png", layer + 1, slice))));
    return S_OK;
}

} // namespace

HRESULT UnsupportedHighlight::Create(ID3D11Device* device, ID3D11DeviceContext* context,
                                     const SupportsContext& supports)
{
    const ScopedTimer timer("Creating texture array for unsupported visualization");
    // The old slices go first: the video memory may not hold both.
    *this = {};
    // Whatever the first highlight holds, it settles the capacity for good.
    static const std::size_t capacity = sliceCapacity(device);
    if (supports.areas.empty())
        return CreateEmpty(device);

    // At 20 voxels per mm, a height of 155 mm makes 3100 the last layer, and the table gets 3101
    // entries.
    const double layers = voxelsPerMm(supports.settings.parameters).z * environment().buildSize().z;
    const SlicePlan plan = planSlices(supports.areas, roundAway(layers), capacity);
    // Areas may exist and yet all lie out of range, and Direct3D refuses an array of no slices.
    if (plan.slices.empty())
        return CreateEmpty(device);

    // Built aside, so that a failure at any step leaves this object emptied rather than half
    // filled.
    UnsupportedHighlight built;
    KV_CHECK(built.createSamplers(device));
    KV_CHECK(built.createTexture1(device, plan.sliceOfLayer));
    // It has named each of its failures as ours.
    KV_PROPAGATE(built.createSlices(device, context, plan, supports.settings));
    *this = std::move(built);
    return S_OK;
}

HRESULT UnsupportedHighlight::CreateEmpty(ID3D11Device* device)
{
    *this = {};
    // The shader takes a layer beyond the table for one without a slice, so one entry serves any build height.
    constexpr float kTable[] = {SlicePlan::kNoSlice};
    KV_CHECK(createTexture1(device, kTable));
    return S_OK;
}

void UnsupportedHighlight::bind(ID3D11DeviceContext* context) const
{
    // The table and the slices go to two neighbouring slots from 1 on. Slot 0, for textures and
    // samplers alike, is left to the base plate's shadow.
    ID3D11ShaderResourceView* const views[] = {layerTable_.get(), slices_.get()};
    context->PSSetShaderResources(kLayerTableSlot, std::size(views), views);
    context->PSSetSamplers(kSamplerSlot, 1, sampler_.address());
    context->PSSetConstantBuffers(DistortionParams::kSlot, 1, distortion_.address());
}

HRESULT UnsupportedHighlight::createSamplers(ID3D11Device* device)
{
    D3D11_SAMPLER_DESC desc =
        samplerDesc(D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D11_TEXTURE_ADDRESS_BORDER, {1, 1, 1, 1});
    desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    KV_CHECK(device->CreateSamplerState(&desc, sampler_.put()));
    return S_OK;
}

HRESULT UnsupportedHighlight::createSlices(ID3D11Device* device, ID3D11DeviceContext* context, const SlicePlan& plan,
                                           const SupportsSettings& settings)
{
    BlockTexture picture(halfPreviewSize().x, halfPreviewSize().y);
    const DistortionParams distortion = distortionOf(settings.parameters, picture, plan.sliceOfLayer.size());
    // Immutable, so another calibration or plate size takes a new highlight.
    KV_CHECK_AS("Create", createD3dBuffer(device, D3D11_BIND_CONSTANT_BUFFER, D3D11_USAGE_IMMUTABLE, sizeof distortion,
                                          &distortion, distortion_));

    // The size is the picture's, padding included, since Direct3D wants block-compressed textures
    // to measure a multiple of 4 texels.
    D3D11_TEXTURE2D_DESC desc =
        textureDesc({UINT(picture.width), UINT(picture.height)}, DXGI_FORMAT_BC4_UNORM, D3D11_BIND_SHADER_RESOURCE);
    desc.ArraySize = UINT(plan.slices.size());
    ComPtr<ID3D11Texture2D> array;
    KV_CHECK_AS("Create", device->CreateTexture2D(&desc, nullptr, array.put()));

    if (!settings.debugFolder.empty())
        KV_CHECK_AS("Create", ensureDirectory(settings.debugFolder));
    for (UINT slice = 0; slice < desc.ArraySize; ++slice) {
        // A run has at least one area, so the first can name the layer.
        const auto areas = plan.slices[slice];
        drawAreas(areas, settings, picture);
        KV_CHECK_AS("Create",
                    updateTex3Slice(context, array.get(), slice, picture, areas[0].layer, settings.debugFolder));
    }

    // Spelled out, since the default view of an array of one is no array.
    D3D11_SHADER_RESOURCE_VIEW_DESC view{.Format = desc.Format, .ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY};
    view.Texture2DArray = {.MipLevels = 1, .ArraySize = desc.ArraySize};
    KV_CHECK_AS("Create", device->CreateShaderResourceView(array.get(), &view, slices_.put()));
    return S_OK;
}

HRESULT UnsupportedHighlight::createTexture1(ID3D11Device* device, std::span<const float> sliceOfLayer)
{
    // One texel per layer, which limits the table to the 16384 texels that Direct3D 11 allows in a
    // row.
    const D3D11_TEXTURE1D_DESC desc{.Width = UINT(sliceOfLayer.size()),
                                    .MipLevels = 1,
                                    .ArraySize = 1,
                                    .Format = DXGI_FORMAT_R32_FLOAT,
                                    .Usage = D3D11_USAGE_DEFAULT,
                                    .BindFlags = D3D11_BIND_SHADER_RESOURCE};
    const D3D11_SUBRESOURCE_DATA data{.pSysMem = sliceOfLayer.data()};
    ComPtr<ID3D11Texture1D> texture;
    KV_CHECK(device->CreateTexture1D(&desc, &data, texture.put()));
    KV_CHECK(device->CreateShaderResourceView(texture.get(), nullptr, layerTable_.put()));
    return S_OK;
}

} // namespace kelvane::win
