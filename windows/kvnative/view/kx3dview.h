// The object behind iRenderView. It checks what the host passes and hands each call to the part of the view that it
// concerns.
#pragma once

#include "kvnative/supports/rings/normalrender.h"
#include "kvnative/view/manualplacement.h"
#include "kvnative/view/renderview.h"
#include "kvnative/view/viewsettings.h"

namespace kelvane::win {

// Naming the class is enough here, because addModelsTo takes it by reference; a source file that
// uses the task's members needs the full definition.
class CSlicingTask;

// The support calls share one context, held by supports_. FindUnsupportedAsync resets it and
// starts the search; RingSupports, BasePlateLattice and loadSupportPoints return
// kNoSupportsContext while supports_.searchedContext() is empty.
class Kx3dView final : public CRenderView {
public:
    // E_POINTER without a platform.
    HRESULT Create(HWND focusWindow, const ViewSettings& settings, std::shared_ptr<TriangleMesh> platform);

    HRESULT KELVANE_CALL GetMatrices(float world[16], float view[16], float projection[16]) override;
    HRESULT KELVANE_CALL SetMatrices(const float world[16], const float view[16], const float projection[16]) override;
    HRESULT KELVANE_CALL ListModels(SAFEARRAY** models) override;
    HRESULT KELVANE_CALL AddModel(IUnknown* model) override;
    HRESULT KELVANE_CALL RemoveModel(IUnknown* model) override;
    HRESULT KELVANE_CALL AutoPositionModel(iModel* model, float matrix[16], float spacing) override;
    HRESULT KELVANE_CALL SetWorkAreaSize(const double size[3]) override;
    HRESULT KELVANE_CALL GetModelsBounds(std::uint8_t flags, float bounds[6]) override;
    HRESULT KELVANE_CALL GetHeightFromBuildPlate(float* height) override;
    HRESULT KELVANE_CALL ShowSlice(float position, BOOL flip, iWriteStream* svg) override;
    HRESULT KELVANE_CALL SetPickCallback(PickCallback callback) override;
    HRESULT KELVANE_CALL SetMousePosition(const POINT* position) override;
    HRESULT KELVANE_CALL StartSlicing(const SlicingParameters* parameters, ProgressCallback progress, iTaskSink* sink,
                                      ITask** task) override;
    HRESULT KELVANE_CALL loadLayers(iLayersArchive* archive, iLayers** layers) override;

    HRESULT KELVANE_CALL FindUnsupportedAsync(const SupportsParameters* parameters, BSTR debugFolder,
                                              ProgressCallback progress, iTaskSink* sink, ITask** task) override;
    HRESULT KELVANE_CALL ShowUnsupported(iUnsupportedSet* areas) override;
    // Works on the context behind `areas`, not on the one in supports_. `skippedModelIds` may be
    // null if `count` is not positive.
    HRESULT KELVANE_CALL BuildSupportsAsync(iUnsupportedSet* areas, const std::uint8_t* skippedModelIds,
                                            std::int32_t count, ProgressCallback progress, iTaskSink* sink,
                                            ITask** task) override;
    HRESULT KELVANE_CALL RefreshSupports() override;
    HRESULT KELVANE_CALL ClearSupports() override;
    // `position` may be null only when cancelling, and `parameters` only when the mode places
    // nothing. `reserved` must not be null, since zero is written to it.
    HRESULT KELVANE_CALL ManualSupport(const POINT* position, std::uint8_t mode, const SupportsParameters* parameters,
                                       std::uint8_t* reserved) override;
    // Returns S_FALSE, with nothing built, when the pick finds no model or the job changes during
    // the pick.
    HRESULT KELVANE_CALL RingSupports(const POINT* position, const RingSupportParameters* parameters,
                                      const wchar_t* debugFolder) override;
    HRESULT KELVANE_CALL BasePlateLattice(const LatticeParameters* parameters) override;
    HRESULT KELVANE_CALL getSupports(iSupportsSet** supports) override;
    // `idPairs` is a flat array of 2 x `pairCount` bytes, and may be null when `pairCount` is
    // zero.
    HRESULT KELVANE_CALL loadSupportPoints(iReadStream* stream, const std::uint8_t* idPairs, std::uint32_t pairCount,
                                           std::uint8_t flags) override;

private:
    // Private, so that outside code can neither put a view on the stack nor delete one through
    // this type.
    ~Kx3dView() override;

    void updateScene() override;
    void renderScene() override { stage_.draw(); }
    void updateProjection(PixelSize size) override { stage_.resetProjection(size); }

    // Has to run before the task is started, as FindUnsupportedAsync does.
    void addModelsTo(CSlicingTask& task) const;

    ViewSettings settings_;
    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The stage comes first because models_, cursor_ and supports_ are constructed from
    // it.
    Stage stage_;
    ViewModels models_{stage_.scene()};
    // The stencil view is asked for when the cursor calls the lambda, not when the cursor is
    // built.
    Cursor cursor_{stage_, models_, [this] { return frameStencilView(); }};
    ViewSupports supports_{stage_};
    // Keeps references to the three members above, so it must stay below them.
    ManualPlacement manualPlacement_{models_, cursor_, supports_};
    std::unique_ptr<CNormalRender> normalRender_; // made for the first ring support
};

} // namespace kelvane::win
