/*
 * Builds one mesh of stacked label quads and draws it twice, once for each side of the plate.
 * Create loads the texture, makes the column buffers and builds the mesh; createMesh alone
 * rebuilds the mesh. For each camera, updateLayout sets the fade, the first label and the place of
 * both columns, which draw then sends to the GPU. draw does not test visible_ itself, so that is
 * left to the caller.
 */
#include "kvnative/view/labels/heightlabelsrender.h"

#include "kvcore/config/environment.h"
#include "kvnative/view/labels/labelstexture.h"

namespace kelvane::win {
namespace {

constexpr UINT kLabelCount = 9;
constexpr double kLabelStep = 10; // millimetres, like the two below
constexpr float kLabelHeight = 2;
constexpr float kLabelWidth = 128.f / 23;

constexpr float kFadeSharpness = 2222.2222f;
constexpr float kFaintestFade = 0.01f;

// The vertex shader reads x as the distance from the column's right edge, and y not at all.
QuadList scaleQuads(double buildHeight)
{
    QuadList quads;
    for (UINT label = 0; label < kLabelCount; ++label) {
        // Heights count from the middle of the build volume, and each label is centred on its
        // mark. With a build height of 100, label 3 spans -21 to -19 and shows the image from 3/9
        // to 4/9.
        const float low = float(-buildHeight / 2 - kLabelHeight / 2 + kLabelStep * label), high = low + kLabelHeight;
        const float top = float(label) / kLabelCount, bottom = float(label + 1) / kLabelCount;
        quads.add({{0, 0, low}, {1, bottom}}, {{kLabelWidth, 0, low}, {0, bottom}}, {{0, 0, high}, {1, top}},
                  {{kLabelWidth, 0, high}, {0, top}});
    }
    return quads;
}

} // namespace

HRESULT CHeightLabelsRender::Create(ID3D11Device* device, ID3D11DeviceContext* context)
{
    labelColor_ = unpackColor(environment().colors.heightLabels);
    KV_CHECK(loadLabelsTexture(texture_, device, context, "height-labels.png"));
    for (Column& column : columns_)
        KV_CHECK(column.buffer.Create(device));
    return createMesh(device);
}

HRESULT CHeightLabelsRender::createMesh(ID3D11Device* device)
{
    KV_CHECK(scaleQuads(environment().geometry.buildSizeZ).upload(device, mesh_));
    return S_OK;
}

bool CHeightLabelsRender::updateLayout(const Matrix& transform, float lookingDown)
{
    // A cosine of 0.04 gives a fade of about 0.029, still visible; 0.05 gives about 0.004, below
    // kFaintestFade.
    fade_ = std::exp(-kFadeSharpness * square(lookingDown));
    visible_ = fade_ >= kFaintestFade;
    // From above, the lowest label would stand half inside the platform.
    firstLabel_ = lookingDown > 0 ? 1 : 0;
    placeColumns(transform);
    return visible_;
}

void CHeightLabelsRender::placeColumns(const Matrix& transform)
{
    const Float2 half = environment().buildSize().xy().as<float>() / 2;
    const Float2 corners[] = {-half, {half.x, -half.y}, {-half.x, half.y}, half};
    const auto screenX = [&](Float2 corner) { return transformPoint({corner.x, corner.y, 0}, transform).x; };

    // Points are row vectors, so the first two rows' x components tell how screen x grows along
    // world x and y. Their negative is the direction in the plate's plane that runs left on the
    // screen.
    const Float2 leftwards = normalize(Float3{-transform.rows[0].x, -transform.rows[1].x, 0}).xy();
    columns_[0].place = {std::ranges::min(corners, {}, screenX), leftwards};
    // Quads extend leftwards from their right edge. The first column can start at the leftmost
    // corner, but this one is moved a label's width to the right to stay clear of the plate.
    columns_[1].place = {std::ranges::max(corners, {}, screenX) - leftwards * kLabelWidth, leftwards};
}

void CHeightLabelsRender::draw(ID3D11DeviceContext* context)
{
    texture_.color.update(context, {labelColor_ * fade_});
    texture_.bind(context);
    for (Column& column : columns_) {
        column.buffer.update(context, column.place);
        context->VSSetConstantBuffers(HeightLabelParams::kSlot, 1, column.buffer.address());
        // The quads lie in label order, so leaving out the lowest one means starting one quad
        // later and drawing 8 instead of 9.
        mesh_.drawRange(context, (kLabelCount - firstLabel_) * QuadList::kIndicesPerQuad,
                        firstLabel_ * QuadList::kIndicesPerQuad);
    }
}

} // namespace kelvane::win
