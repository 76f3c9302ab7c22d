/*
 * Draws four textured rectangles, one against each side of the platform's box, in a single draw
 * call. Create loads the shared image and builds the mesh; createMesh alone is enough when the box
 * changes. The colour is set separately through setColor, which needs the buffer that Create makes
 * and must run before the labels can be seen.
 */
#include "kvnative/view/labels/labelsrender.h"

#include "kvnative/view/labels/labelstexture.h"

namespace kelvane::win {
namespace {

constexpr float kLabelWidth = 20; // millimetres
constexpr float kLabelHeight = kLabelWidth / 4;

// In the order of the image's bands.
constexpr Float3 kOutwards[] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
// Follows the number of sides: four bands of 0.25 each. A new side needs its own band in the
// image.
constexpr float kBand = 1.f / std::size(kOutwards);

// Each stands upright in the middle of its side and is read from outside.
QuadList addRectangles(const Box& platform)
{
    const Float3 up{0, 0, kLabelHeight / 2};
    QuadList quads;
    for (float top = 0; const Float3 outwards : kOutwards) {
        // Moves from the box's centre to the middle of one face: multiplying by `outwards` leaves
        // half the size along a single axis.
        const Float3 centre = platform.center() + outwards * platform.size() / 2;
        const Float3 right = cross(outwards, {0, 0, kLabelWidth / 2});
        const float bottom = top + kBand;
        quads.add({centre + right + up, {1, top}}, {centre + right - up, {1, bottom}}, {centre - right + up, {0, top}},
                  {centre - right - up, {0, bottom}});
        // Carries the band on to the next side, so the second label covers 0.25 to 0.5.
        top = bottom;
    }
    return quads;
}

} // namespace

HRESULT CLabelsRender::Create(ID3D11Device* device, ID3D11DeviceContext* context, const Box& platform)
{
    KV_CHECK(loadLabelsTexture(texture_, device, context, "side-labels.png"));
    return createMesh(device, platform);
}

HRESULT CLabelsRender::createMesh(ID3D11Device* device, const Box& platform)
{
    KV_CHECK(addRectangles(platform).upload(device, mesh_));
    return S_OK;
}

void CLabelsRender::setColor(ID3D11DeviceContext* context, std::uint32_t color)
{
    texture_.color.update(context, {unpackColor(color)});
}

void CLabelsRender::draw(ID3D11DeviceContext* context) const
{
    texture_.bind(context);
    mesh_.draw(context);
}

} // namespace kelvane::win
