// What lies under the mouse in the frame that the host is showing, as coarsely or as finely as it is needed: a model
// id, a triangle of that model, or a ray into the build volume.
//
// Its operations take the RenderLock, and have let go of it when they call the host: call them without it.
#pragma once

#include "kvcore/supports/manual/raypick.h"
#include "kvnative/view/picking/modelpicker.h"
#include "kvnative/view/picking/trianglepicker.h"
#include "kvnative/view/stage.h"
#include "kvnative/view/viewmodels.h"

#include <kelvane/view.h>

#include <functional>

namespace kelvane::win {

class Cursor {
public:
    // Asked under the RenderLock; gives null while no frame is on show.
    using FrameStencil = std::function<ID3D11ShaderResourceView*()>;

    Cursor(Stage& stage, const ViewModels& models, FrameStencil frameStencil);

    // A view can do without its model picker, so that one's failure is only logged.
    HRESULT Create();

    void setCallback(PickCallback callback) { callback_ = callback; }

    // Starts a pick at this position. The one before it is reported to the host and gives `modelId`, which is
    // kNoModelId when there was none. S_FALSE when nothing could be started.
    HRESULT moveTo(Int2 position, std::uint8_t& modelId);

    // `triangle` is left empty when the model, drawn alone, does not cover the position.
    HRESULT pickTriangleOnModel(const SceneNode& model, Int2 position, std::optional<std::uint32_t>& triangle);

    // Both in the millimetres of the build volume. What the cross-section leaves on show is on the plane's negative
    // side.
    Ray computePickRay(Int2 position) const;
    Float4 cutPlane() const;

private:
    void OnPicked(const Pick& pick) const;

    Stage& stage_;
    const ViewModels& models_;
    const FrameStencil frameStencil_;
    CModelPicker modelPicker_;
    TrianglePicker trianglePicker_;
    std::atomic<PickCallback> callback_ = nullptr;
};

} // namespace kelvane::win
