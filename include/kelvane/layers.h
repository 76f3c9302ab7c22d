// The layers of a print job: the result of iRenderView::StartSlicing and of iRenderView::loadLayers.
#pragma once

#include <kelvane/host.h>
#include <kelvane/records/slicing.h>

struct IDirect3DSurface9;

namespace kelvane {

// The host's store of one job. The engine calls it on the thread that called save or loadLayers, and only until that
// call returns.
struct iLayersArchive : IUnknown {
    // The two values are those that the host gave to iLayers::save.
    virtual HRESULT KELVANE_CALL writeHeader(const LayersHeader* header, std::uint64_t hostValue1,
                                             std::uint64_t hostValue2) = 0;
    // Empty frames are not written.
    virtual HRESULT KELVANE_CALL writeFrame(std::int32_t layer, FrameKind kind, const std::uint8_t* data,
                                            std::int32_t size) = 0;
    virtual HRESULT KELVANE_CALL readHeader(LayersHeader* header) = 0;
    // Gives 0 for a frame that was never written.
    virtual HRESULT KELVANE_CALL getFrameSize(std::int32_t layer, FrameKind kind, std::int32_t* size) = 0;
    virtual HRESULT KELVANE_CALL readFrame(std::int32_t layer, FrameKind kind, std::uint8_t* data,
                                           std::uint32_t size) = 0;
};

// An A8R8G8B8 texture of the whole print area that shows one layer. A view serves one thread at a time, and the host
// keeps the iLayers alive for as long as it uses the view.
struct iLayersView : IUnknown {
    static constexpr GUID iid = {0x4691BAD4, 0x7EA1, 0x443B, {0xA0, 0x88, 0x16, 0x9D, 0x54, 0x63, 0x04, 0x18}};

    // FALSE lets the texture go; TRUE makes a new one and draws the layer that was shown last.
    virtual HRESULT KELVANE_CALL setFrontBufferAvailable(BOOL available) = 0;
    // With a reference for the caller. E_POINTER while the front buffer is unavailable.
    virtual HRESULT KELVANE_CALL getSurface(IDirect3DSurface9** surface) = 0;
    // Mode 0 shows the layer. Any other mode, which only the projector view has, shows the tips of the supports; where
    // there are none to show, the result is S_FALSE and the texture stays as it was.
    virtual HRESULT KELVANE_CALL previewLayer(std::int32_t layer, std::int32_t mode) = 0;
};

// May be used from several threads: in particular, the views keep working while kompress runs.
struct iLayers : IUnknown {
    static constexpr GUID iid = {0xE697525C, 0xEB45, 0x45CF, {0xA7, 0x5A, 0x8B, 0xC0, 0x1B, 0xDF, 0xAE, 0x1A}};

    // Of the downsample mode, only the factor in x and y is reported.
    virtual HRESULT KELVANE_CALL getInfo(LayersHeader* header) = 0;
    // The projector's view or the tinted preview, with a reference for the caller.
    virtual HRESULT KELVANE_CALL getView(BOOL projector, iLayersView** view) = 0;
    // Holds for the projector pictures that are drawn from now on.
    virtual HRESULT KELVANE_CALL setProjectorGradients(const ProjectorGradientParams* parameters) = 0;
    // Turns every layer into a frame and frees the voxels. Progress runs from 0 to 1 for the models, and once more for
    // the supports; reports come at most every 40 ms, so the last ones of each pass, 1 among them, may never come.
    // E_POINTER when the layers are frames already, or while another kompress has them. One that fails leaves them
    // for the next, which makes every frame again.
    virtual HRESULT KELVANE_CALL kompress(ProgressCallback progress) = 0;
    // E_BOUNDS until the layers have been compressed.
    virtual HRESULT KELVANE_CALL save(iLayersArchive* archive, std::uint64_t hostValue1, std::uint64_t hostValue2) = 0;
    // An opaque value that is 0 once the voxels are gone.
    virtual std::uint64_t KELVANE_CALL getSlicerHandle() = 0;
};

} // namespace kelvane
