// The application object, and the process's one instance of it.
#pragma once

#include "kvcore/api/theapp.h"
#include "kvnative/utils/comroot.h"

#include <kelvane/application.h>

#include <pugixml.hpp>

namespace kelvane::win {

class Kx3DApp final : public CComRoot<iKx3DApp>, public TheApp {
public:
    HRESULT Create(iReadStream& configuration, Int2 resolution, bool developerMode);

    HRESULT KELVANE_CALL getPrinterGeometry(PrinterGeometry* geometry) override;
    HRESULT KELVANE_CALL updateModelColors(iReadStream* xml) override;
    HRESULT KELVANE_CALL loadBaseModel(iReadStream* stl) override;
    HRESULT KELVANE_CALL createRenderView(HWND focusWindow, iRenderView** out) override;
    HRESULT KELVANE_CALL loadModel(const wchar_t* path, std::uint8_t options, ProgressCallback progress,
                                   iModel** out) override;
    HRESULT KELVANE_CALL loadRawModel(iReadStream* stream, const wchar_t* name, ProgressCallback progress,
                                      iModel** out) override;

private:
    pugi::xml_document configDocument_; // every view reads its settings from it
};

// Null until one is published.
Kx3DApp* application();

// Makes this the process's application and its environment the engine's; null withdraws both. Requires that no other
// thread is inside the engine.
void publishApplication(ComPtr<Kx3DApp> app);

} // namespace kelvane::win
