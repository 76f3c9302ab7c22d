/*
 * Answers what lies at a position in three ways that differ in cost. moveTo lags one call behind,
 * handing out the result of the read before it, while pickTriangleOnModel draws and waits for its
 * answer at once. computePickRay and cutPlane use no GPU at all and work from a copy of the
 * stage's camera. The two pickers share the device context, so their use is kept under the
 * RenderLock.
 */
#include "kvnative/view/picking/cursor.h"

#include "kvcore/config/environment.h"
#include "kvnative/view/buffers/gpubufferinterop.h"

namespace kelvane::win {

Cursor::Cursor(Stage& stage, const ViewModels& models, FrameStencil frameStencil)
    : stage_(stage), models_(models), frameStencil_(std::move(frameStencil))
{
}

HRESULT Cursor::Create()
{
    const RenderLock lock;
    ID3D11Device* device = stage_.gpu().device.get();
    const EffectSet& effects = stage_.render().renderState.effects();
    if (const HRESULT created = modelPicker_.Create(device, effects); failed(created))
        logError("CModelPicker::Create failed, picking won't be available: %s", kStatusDescriber(created).c_str());
    return trianglePicker_.Create(device, effects);
}

HRESULT Cursor::moveTo(Int2 position, std::uint8_t& modelId)
{
    std::optional<Pick> previous;
    // The lambda ends the lock's scope before OnPicked runs the host's code. If the read fails,
    // previous stays empty, so modelId becomes kNoModelId and the host isn't called.
    const HRESULT started = [&] {
        const RenderLock lock;
        return modelPicker_.doPicking(stage_.gpu().context.get(), frameStencil_(), position, previous);
    }();

    modelId = previous ? previous->modelId : kNoModelId;
    if (previous)
        OnPicked(*previous);
    return started;
}

void Cursor::OnPicked(const Pick& pick) const
{
    // Loaded once, so that a setCallback(nullptr) from another thread can't come between the test
    // and the call.
    const PickCallback callback = callback_;
    if (!callback)
        return;
    // The frame may still show a model that has been removed since.
    const ComPtr<iModel> model = queryInterface<iModel>(models_.find(pick.modelId).get());
    // An id that no longer finds a model, and isn't kSupportsModelId, counts as nothing picked.
    const PickKind kind = model ? kPickedModel : pick.modelId == kSupportsModelId ? kPickedSupport : kPickedNothing;
    const POINT position{pick.position.x, pick.position.y};
    callback(&position, kind, model.get());
}

HRESULT Cursor::pickTriangleOnModel(const SceneNode& model, Int2 position, std::optional<std::uint32_t>& triangle)
{
    const RenderLock lock;
    const Direct3dDevice& gpu = stage_.gpu();
    ID3D11Buffer* constants = stage_.render().constants.model(model.id);
    if (!constants)
        return KV_FAIL(E_INVALIDARG);
    const auto mesh = gpuBufferOn(gpu.device.get(), *model.drawable);
    if (!mesh) {
        logWarning("Model without a GPU buffer");
        return E_INVALIDARG;
    }

    const Viewport& viewport = stage_.render().camera.viewport;
    const PixelSize frame{UINT(viewport.width), UINT(viewport.height)};
    KV_CHECK(trianglePicker_.pick(gpu.context.get(), {*mesh, constants, model.modelId}, frame, position, triangle));
    return S_OK;
}

// The ray is found in the camera's own space first. Inverting all matrices in one would lose its direction in the
// rounding, since the near plane lies so very close to the eye.
Ray Cursor::computePickRay(Int2 position) const
{
    const Camera camera = stage_.camera();
    const auto pointAt = [&](float depth) {
        return unprojectPoint(camera.viewport, {float(position.x), float(position.y), depth}, camera.projection, {},
                              {});
    };
    const Float3 nearest = pointAt(camera.viewport.minZ);
    const Float3 further = pointAt((camera.viewport.minZ + camera.viewport.maxZ) / 2);

    // The point takes the translation along and the direction doesn't. The direction is normalized
    // last, as the matrix may scale.
    const Matrix toMillimetres = matrixInverse(stage_.scene().root().localMatrix() * camera.world * camera.view);
    return {transformPoint(nearest, toMillimetres), normalize(transformDirection(further - nearest, toMillimetres))};
}

Float4 Cursor::cutPlane() const
{
    const Camera camera = stage_.camera();
    // With a sectionHeight of 1 and a buildSizeZ of 200 the height is 100 and the plane {0, 0, 1,
    // -100}, so z = 30 gives -70 and is kept. keepAbove flips all four signs, and then z = 130
    // gives -30.
    const float height = float(camera.sectionHeight * environment().geometry.buildSizeZ / 2);
    return Float4{0, 0, 1, -height} * (camera.keepAbove ? -1.f : 1.f);
}

} // namespace kelvane::win
