/*
 * Carries out one mouse action on the supports. ManualSupport clears the old preview, picks what
 * is under the cursor, and lets manualSupportImpl choose between removing a support and placing
 * one on a model. It then rebuilds the meshes and refreshes the view. The context must come from
 * an earlier search; without one the call ends in S_FALSE.
 */
#include "kvnative/view/manualplacement.h"

#include "kvcore/supports/manual/manualsupports.h"
#include "kvcore/utils/text.h"

namespace kelvane::win {

HRESULT ManualPlacement::ManualSupport(Int2 position, ManualMode mode, const SupportsParameters* parameters)
{
    supports_.removeTipPreview();
    if (mode.has(kManualCancel)) {
        logInfo("Cancelled");
        return S_FALSE;
    }
    // A reference of its own: the pick calls the host, who may end the job.
    const SharedSupportsContext context = supports_.searchedContext();
    if (!context) {
        logInfo("You must autogenerate the supports first.");
        return S_FALSE;
    }

    std::uint8_t pickedId;
    KV_CHECK_AS("pickSupport", cursor_.moveTo(position, pickedId));
    // The picked id is used only if the job is still the one fetched above. Pick-only calls end
    // here, after the cursor has moved.
    if (pickedId == kNoModelId || mode.has(kManualPickOnly) || context != supports_.searchedContext())
        return S_FALSE;

    OutputDebugStringA(formatString("ManualSupport: { %i, %i }\n", position.x, position.y).c_str());
    // Even a refusal has something to show: a preview in the colour of failure.
    const HRESULT result = manualSupportImpl({*context, position, mode, parameters}, pickedId);
    // The result is held back until the view is up to date. If the rebuild or the refresh fails,
    // that error is returned instead.
    KV_CHECK(context->buildMeshesSingleCore());
    KV_CHECK(supports_.refresh());
    return result;
}

HRESULT ManualPlacement::manualSupportImpl(const Request& request, std::uint8_t pickedId)
{
    if (request.mode.has(kManualReserved))
        return KV_FAIL(E_INVALIDARG);
    if (pickedId != kSupportsModelId)
        return request.mode.has(kManualRemove) ? S_FALSE : placeOnModel(request, pickedId);
    // Removal needs both bits, so hovering over a support in remove mode changes nothing. A click
    // that would place something has no effect on a support either.
    if (!request.mode.has(kManualRemove) || !request.mode.has(kManualApply))
        return S_FALSE;
    return manualRemoveSupport(request.context, cursor_.computePickRay(request.position), cursor_.cutPlane(),
                               supports_.showsTipsOnly());
}

HRESULT ManualPlacement::placeOnModel(const Request& request, std::uint8_t modelId)
{
    const ComPtr<iModelImpl> model = models_.find(modelId);
    if (!model) {
        logError("Model id = %i was not found", modelId);
        return E_INVALIDARG;
    }
    const std::shared_ptr<SceneNode> node = model->getSceneNode();
    if (!node) {
        logError("Model id = %i isn't in the scene", modelId);
        return E_POINTER;
    }

    std::optional<std::uint32_t> triangle;
    KV_CHECK_AS("manualSupportImpl", cursor_.pickTriangleOnModel(*node, request.position, triangle));
    // has() is true if either bit is set. A mode with neither may come without parameters, so this
    // return must stay ahead of the dereference below.
    if (!triangle || !request.mode.has(kManualPreview | kManualApply))
        return S_FALSE;

    // If both bits are set, applying wins over the preview. The two functions share one signature,
    // which lets a single call serve both.
    const auto place = request.mode.has(kManualApply) ? manualAddSupport : previewManualSupport;
    return place(request.context, *node, *triangle, *request.parameters, cursor_.computePickRay(request.position));
}

} // namespace kelvane::win
