/*
 * Sets the application up from its XML configuration and serves the host's requests for geometry
 * and colours. Create keeps the parsed document in a member, because views read their settings
 * from it later. If the document can't be loaded or lacks its viewConfig element, it stops before
 * init.
 */
#include "kvnative/api/kx3dapp.h"

#include "kvcore/api/loadxml.h"
#include "kvnative/utils/streamwrappers.h"
#include "kvnative/view/buffers/gpubufferinterop.h"
#include "kvnative/view/d3ddevice.h"
#include "kvnative/view/fx2/lights.h"

namespace kelvane::win {

HRESULT Kx3DApp::Create(iReadStream& configuration, Int2 resolution, bool developerMode)
{
    CReadStreamWrapper stream(&configuration);
    KV_CHECK(loadXml(stream, configDocument_));
    const pugi::xml_node viewConfig = configDocument_.child("viewConfig");
    if (!viewConfig) {
        logError("There's no <config> root element in the XML.");
        return kNoViewConfig;
    }
    KV_CHECK(init(viewConfig, resolution, developerMode));
    loadLights(viewConfig.child("lights"));
    installGpuBufferFactory();
    return S_OK;
}

HRESULT Kx3DApp::getPrinterGeometry(PrinterGeometry* geometry)
{
    if (!geometry)
        return KV_FAIL(E_POINTER);
    *geometry = environment().geometry;
    return S_OK;
}

HRESULT Kx3DApp::updateModelColors(iReadStream* xml)
try {
    // With a null xml this stays empty, and updateColors receives pugixml's null node. Parsing is
    // done before the lock is taken, so a frame waits only for the update itself.
    pugi::xml_document changes;
    if (xml) {
        CReadStreamWrapper stream(xml);
        KV_CHECK(loadXml(stream, changes));
    }
    // A frame on another thread reads the colours too.
    const RenderLock lock;
    updateColors(changes.document_element());
    return S_OK;
}
KV_GUARD

} // namespace kelvane::win
