// The one application object of the process, from which models and 3D views come.
#pragma once

#include <kelvane/host.h>
#include <kelvane/records/model.h>
#include <kelvane/records/printer.h>

namespace kelvane {

struct iModel;
struct iRenderView;

// Every operation runs on the calling thread. An object given through `out` carries one reference for the caller; after
// a failure `out` is as it was.
struct iKx3DApp : IUnknown {
    static constexpr GUID iid = {0x3F501F82, 0x68DD, 0x4092, {0xB9, 0x07, 0xA2, 0xBD, 0x1F, 0x6D, 0xB3, 0x12}};

    virtual HRESULT KELVANE_CALL getPrinterGeometry(PrinterGeometry* geometry) = 0;

    // Returns to the colours of the configuration and applies the XML, if any, over them. Its root may have any name
    // and has the children of <colorScheme>. Call this from the thread that drives the views.
    virtual HRESULT KELVANE_CALL updateModelColors(iReadStream* xml) = 0;

    // The STL model of the build platform, for views to show.
    virtual HRESULT KELVANE_CALL loadBaseModel(iReadStream* stl) = 0;

    // Requires a logging sink, which provides the label images. One view may be alive at a time.
    virtual HRESULT KELVANE_CALL createRenderView(HWND focusWindow, iRenderView** out) = 0;

    // Loads an STL file; its path becomes the model's name.
    virtual HRESULT KELVANE_CALL loadModel(const wchar_t* path, std::uint8_t options, ProgressCallback progress,
                                           iModel** out) = 0;

    // Loads a model that was saved in the raw mesh format.
    virtual HRESULT KELVANE_CALL loadRawModel(iReadStream* stream, const wchar_t* name, ProgressCallback progress,
                                              iModel** out) = 0;
};

} // namespace kelvane
