// The interactive 3D view, and through it everything that concerns the models on the plate: placing and picking,
// cross-sections, supports and slicing. One view at a time is served.
//
// Models live in millimetres, in a build volume centred on the origin with the plate at z = -height / 2. The camera
// sees that volume scaled by 2 / height, so that it reaches from z = -1 to z = 1. Matrices are sixteen floats,
// row-major, applied to row vectors. Mouse positions are pixels of the view, counted from its top left corner.
//
// Threads: frames may be drawn on another thread than the one that makes the other calls. Calls that use the
// supports must not overlap each other, nor a support or slicing task of the view.
#pragma once

#include <kelvane/host.h>

#include <cstdint>
#include <oaidl.h>

struct IDirect3DSurface9;

namespace kelvane {

struct ITask;
struct iLayers;
struct iLayersArchive;
struct iModel;
struct iSupportsSet;
struct iUnsupportedSet;
struct LatticeParameters;
struct RingSupportParameters;
struct SlicingParameters;
struct SupportsParameters;

// What GetFrame reports.
enum FrameState : std::uint32_t {
    kFrameSkipped = 0,    // the front buffer is not available
    kFrameDelivered = 1,  // into the surface that the host already shows
    kFrameNewSurface = 2, // into a new surface: fetch it with GetBackBuffer
};

enum PickKind : std::int32_t { kPickedNothing = 0, kPickedModel = 1, kPickedSupport = 2 };

// Called inside SetMousePosition, ManualSupport and RingSupports, on their thread; it may call the view. The model is
// null unless one was picked, and is only lent: add a reference to keep it.
using PickCallback = void(KELVANE_CALL*)(const POINT* position, PickKind kind, iModel* model);

// The flags of GetModelsBounds.
inline constexpr std::uint8_t kBoundsWithSupports = 0x02;

// The mode bits of ManualSupport.
inline constexpr std::uint8_t kManualPreview = 0x01;  // show where a support would go
inline constexpr std::uint8_t kManualApply = 0x02;    // add a support, or with kManualRemove remove one
inline constexpr std::uint8_t kManualCancel = 0x04;   // only take the preview away
inline constexpr std::uint8_t kManualReserved = 0x08; // refused with E_INVALIDARG
inline constexpr std::uint8_t kManualRemove = 0x20;   // the cursor looks for supports, not for models
inline constexpr std::uint8_t kManualPickOnly = 0x40; // only report to the pick callback

// The flags of loadSupportPoints.
inline constexpr std::uint8_t kLoadKeepSupports = 0x01; // add to the supports that are there
inline constexpr std::uint8_t kLoadOldVersions = 0x02;  // convert files of versions 0 to 2

struct iRenderView : IUnknown {
    static constexpr GUID iid = {0x47C1C720, 0xAA7B, 0x48DB, {0xBC, 0x47, 0xCD, 0x98, 0xB6, 0xC5, 0xC9, 0x9E}};

    // Needed before the first frame. It resets the projection to a perspective of 30 degrees: call SetMatrices again.
    virtual HRESULT KELVANE_CALL SetPixelSize(std::uint32_t width, std::uint32_t height) = 0;
    // While it is not available, BeginRender and GetFrame do nothing and answer S_FALSE.
    virtual HRESULT KELVANE_CALL SetFrontBufferAvailable(BOOL available) = 0;
    // The A8R8G8B8 surface that frames are delivered into. It is lent without a reference, and valid until the size
    // changes or the front buffer is lost. E_POINTER before the first GetFrame.
    virtual HRESULT KELVANE_CALL GetBackBuffer(IDirect3DSurface9** surface) = 0;
    // A frame is BeginRender, which draws it, and then GetFrame, which delivers it and reports a FrameState.
    virtual HRESULT KELVANE_CALL BeginRender() = 0;
    virtual HRESULT KELVANE_CALL GetFrame(std::uint32_t* state) = 0;

    virtual HRESULT KELVANE_CALL GetMatrices(float world[16], float view[16], float projection[16]) = 0;
    // The base platform shows only from above; the height scale only from the side, in an orthographic projection.
    virtual HRESULT KELVANE_CALL SetMatrices(const float world[16], const float view[16],
                                             const float projection[16]) = 0;

    // An array of VT_UNKNOWN in the order of the model ids, for the host to destroy. Query each element for iModel.
    virtual HRESULT KELVANE_CALL ListModels(SAFEARRAY** models) = 0;
    // Gives the model the lowest free id of 1 to 254 (else kTooManyModels) and the identity transform. A model that is
    // in the view already is added once more as a copy, which ListModels reaches.
    virtual HRESULT KELVANE_CALL AddModel(IUnknown* model) = 0;
    // kNotFound for a model that is not in the view. With the next frame a removed model gives up its mesh.
    virtual HRESULT KELVANE_CALL RemoveModel(IUnknown* model) = 0;
    // Proposes a transform that puts the model `spacing` millimetres clear of the others, or its current one when there
    // is no room. The model does not move: that is iModel::setTransform.
    virtual HRESULT KELVANE_CALL AutoPositionModel(iModel* model, float matrix[16], float spacing) = 0;
    // Width, depth and height of the printer's build volume, for the whole engine. Each must be finite and positive.
    virtual HRESULT KELVANE_CALL SetWorkAreaSize(const double size[3]) = 0;
    // Minimum x, y, z, then maximum x, y, z. With nothing to measure the minimum is FLT_MAX and the maximum -FLT_MAX.
    virtual HRESULT KELVANE_CALL GetModelsBounds(std::uint8_t flags, float bounds[6]) = 0;
    // How far the tallest model reaches above the plate; 0 in an empty view.
    virtual HRESULT KELVANE_CALL GetHeightFromBuildPlate(float* height) = 0;

    // Cuts models and supports at a height from -1 (the plate) to 1 (the top of the volume) and shows what lies below
    // the cut, or with `flip` above it. The section is also written as SVG when there is a stream. A position up to
    // 0.02 outside the range hides the section (S_FALSE); one further out is kOutOfRange. The section does not follow
    // models that move.
    virtual HRESULT KELVANE_CALL ShowSlice(float position, BOOL flip, iWriteStream* svg) = 0;

    // Null stops the reports.
    virtual HRESULT KELVANE_CALL SetPickCallback(PickCallback callback) = 0;
    // Picks in the frame delivered last (S_FALSE without one). So that no call waits for the GPU, each reports the
    // position of the call before it. A negative coordinate says that the mouse has left, and drops that report.
    virtual HRESULT KELVANE_CALL SetMousePosition(const POINT* position) = 0;

    // Slices the models and their supports in the background. The sink's result is an iLayers.
    virtual HRESULT KELVANE_CALL StartSlicing(const SlicingParameters* parameters, ProgressCallback progress,
                                              iTaskSink* sink, ITask** task) = 0;
    // Takes the layers of a stored job; kWrongResolution when they were made for another projector.
    virtual HRESULT KELVANE_CALL loadLayers(iLayersArchive* archive, iLayers** layers) = 0;

    // Begins a support job with the models as they stand, in the background; the supports of an earlier job are no
    // longer sliced. The sink's result is an iUnsupportedSet, or null when nothing needs support. The debug folder,
    // which may be null, is where ShowUnsupported then leaves pictures of the areas. Calls that need a job answer
    // kNoSupportsContext without one.
    virtual HRESULT KELVANE_CALL FindUnsupportedAsync(const SupportsParameters* parameters, BSTR debugFolder,
                                                      ProgressCallback progress, iTaskSink* sink, ITask** task) = 0;
    // Tints the unsupported areas on the models; null takes the tint away.
    virtual HRESULT KELVANE_CALL ShowUnsupported(iUnsupportedSet* areas) = 0;
    // Grows supports under the areas in the background, except on the listed models. The sink's result is an
    // iSupportsSet. Keep the view alive until the task has completed, then call RefreshSupports.
    virtual HRESULT KELVANE_CALL BuildSupportsAsync(iUnsupportedSet* areas, const std::uint8_t* skippedModelIds,
                                                    std::int32_t count, ProgressCallback progress, iTaskSink* sink,
                                                    ITask** task) = 0;
    // Shows the job's supports as they are now.
    virtual HRESULT KELVANE_CALL RefreshSupports() = 0;
    // Ends the support job: its supports are no longer shown or sliced.
    virtual HRESULT KELVANE_CALL ClearSupports() = 0;
    // Previews, adds or removes one support under the cursor, as the kManual bits say; S_FALSE when there was nothing
    // to do. What lies under the cursor is the answer to the previous pick, so call SetMousePosition with the same
    // position first. `reserved` receives 0.
    virtual HRESULT KELVANE_CALL ManualSupport(const POINT* position, std::uint8_t mode,
                                               const SupportsParameters* parameters, std::uint8_t* reserved) = 0;
    // Builds ring supports under the model at the cursor, which is picked as for ManualSupport, in place of the rings
    // it had. S_FALSE when no model is there or it needs none. The debug folder may be null.
    virtual HRESULT KELVANE_CALL RingSupports(const POINT* position, const RingSupportParameters* parameters,
                                              const wchar_t* debugFolder) = 0;
    // Builds a lattice on the plate under the supports; RefreshSupports shows it.
    virtual HRESULT KELVANE_CALL BasePlateLattice(const LatticeParameters* parameters) = 0;
    // The supports of the current job, or S_FALSE and null without one.
    virtual HRESULT KELVANE_CALL getSupports(iSupportsSet** supports) = 0;
    // Rebuilds and shows the supports that iSupportsSet::savePoints wrote. Each pair of bytes in `idPairs`, which may
    // be null, maps a model id of the file to one of the view.
    virtual HRESULT KELVANE_CALL loadSupportPoints(iReadStream* stream, const std::uint8_t* idPairs,
                                                   std::uint32_t pairCount, std::uint8_t flags) = 0;
};

} // namespace kelvane
