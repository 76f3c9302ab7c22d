/*
 * Draws the floor and walls of the build volume as textured quads whose texture coordinates count
 * grid tiles. Create makes one grid texture and sampler for both parts, gives each part its own
 * colour constants and then builds the meshes. createMesh can be called again by itself when the
 * build size changes, since texture and colours do not depend on it.
 */
#include "kvnative/view/grid/gridrenderer.h"

#include "kvcore/config/environment.h"
#include "kvnative/view/grid/gridtexture.h"

namespace kelvane::win {
namespace {

// The texture is mirrored at every repeat, so its major line comes every second one.
constexpr float kMillimetresPerRepeat = 5;

HRESULT createGridTexture(ID3D11Device* device, const ColorScheme& colors, ComPtr<ID3D11ShaderResourceView>& view)
{
    const UINT side = UINT(colors.gridTextureSize);
    if (side < kGridBlockSide || side > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION)
        return E_INVALIDARG;

    const std::vector<GridTextureLevel> levels = buildGridTexture(int(side), colors.gridMajor, colors.gridMinor);
    std::vector<D3D11_SUBRESOURCE_DATA> data;
    // The pitch is that of a row of blocks, not of texels: a side of 256 has 64 blocks of 8 bytes,
    // so 512 bytes.
    for (const GridTextureLevel& level : levels)
        data.push_back({level.blocks.data(), UINT(level.side / kGridBlockSide * sizeof level.blocks[0]), 0});

    D3D11_TEXTURE2D_DESC desc = textureDesc({side, side}, DXGI_FORMAT_BC4_UNORM, D3D11_BIND_SHADER_RESOURCE);
    // Must equal the number of entries in `data`, because Direct3D reads one for each mip level.
    desc.MipLevels = UINT(levels.size());
    desc.Usage = D3D11_USAGE_IMMUTABLE;
    ComPtr<ID3D11Texture2D> texture;
    KV_PROPAGATE(device->CreateTexture2D(&desc, data.data(), texture.put()));
    return device->CreateShaderResourceView(texture.get(), nullptr, view.put());
}

// Its lines are counted from the centre of the plate.
QuadList floorQuads(const Box& volume)
{
    // The volume is centred on the origin, so a corner at x = 125 gets the coordinate 25 and the
    // centre gets 0, where a major line runs.
    const auto corner = [&](int index) {
        return VertexPositionTexcoord{volume.corner(index), volume.corner(index).xy() / kMillimetresPerRepeat};
    };
    QuadList quads;
    quads.add(corner(0), corner(1), corner(2), corner(3));
    // Swapping the middle corners reverses the winding, so that culling leaves one of the two
    // quads on either side.
    quads.add(corner(0), corner(2), corner(1), corner(3));
    return quads;
}

// Their lines are counted from the middle of each wall, and from the plate upwards.
QuadList wallQuads(const Box& volume)
{
    // Neighbouring pairs share a corner, so the walls close into a ring, all with the same
    // winding.
    constexpr int kAroundThePlate[][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    const Float3 up{0, 0, volume.size().z};
    const float v = up.z / kMillimetresPerRepeat;

    QuadList quads;
    for (const auto [from, to] : kAroundThePlate) {
        const Float3 a = volume.corner(from), b = volume.corner(to);
        // Half the wall's length in tiles: a wall of 250 mm runs from -25 to 25.
        const float u = length(b - a) / 2 / kMillimetresPerRepeat;
        quads.add({a, {-u, 0}}, {a + up, {-u, v}}, {b, {u, 0}}, {b + up, {u, v}});
    }
    return quads;
}

} // namespace

HRESULT CGridRenderer::Create(ID3D11Device* device)
{
    const ColorScheme& colors = environment().colors;
    const D3D11_SAMPLER_DESC sampler =
        samplerDesc(D3D11_FILTER_ANISOTROPIC, D3D11_TEXTURE_ADDRESS_MIRROR, {}, colors.gridA);
    KV_CHECK(createGridTexture(device, colors, floor_.texture.view));
    KV_CHECK(device->CreateSamplerState(&sampler, floor_.texture.sampler.put()));
    // The walls take over the view and the sampler, then get a colour buffer of their own below.
    // That is why setFloorColor does not touch the walls.
    walls_.texture = floor_.texture;
    KV_CHECK(floor_.texture.color.Create(device, {unpackColor(colors.gridFloorTop)}));
    KV_CHECK(walls_.texture.color.Create(device, {unpackColor(colors.gridWalls)}));
    KV_CHECK(createMesh(device));
    return S_OK;
}

HRESULT CGridRenderer::createMesh(ID3D11Device* device)
{
    const Float3 half = environment().buildSize().as<float>() / 2;
    KV_CHECK(floorQuads({-half, half}).upload(device, floor_.mesh));
    KV_CHECK(wallQuads({-half, half}).upload(device, walls_.mesh));
    return S_OK;
}

void CGridRenderer::setFloorColor(ID3D11DeviceContext* context, std::uint32_t color)
{
    floor_.texture.color.update(context, {unpackColor(color)});
}

void CGridRenderer::GridBuffer::draw(ID3D11DeviceContext* context) const
{
    texture.bind(context);
    mesh.draw(context);
}

} // namespace kelvane::win
