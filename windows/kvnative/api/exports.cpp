// The exports through which the host gets its first objects.

#include "kvcore/utils/popcount.h"
#include "kvnative/api/hostlog.h"
#include "kvnative/api/kx3dapp.h"
#include "kvnative/monitors/monitorlist.h"
#include "kvnative/serial/serialport.h"
#include "kvnative/utils/automation.h"

#include <kelvane/exports.h>

namespace kelvane::win {

// A null sink is accepted and uninstalls the current one.
extern "C" HRESULT KELVANE_CALL initLogger(iLoggingSink* sink, std::uint8_t maxLevel)
try {
    installLoggingSink(sink, LogLevel(maxLevel));
    return S_OK;
}
KV_GUARD

extern "C" HRESULT KELVANE_CALL createApplication(iReadStream* configuration, const std::int32_t resolution[2],
                                                  BOOL developerMode, iKx3DApp** out)
try {
    // There is one application per process: while one is published, another call fails and leaves
    // *out untouched.
    if (application())
        return E_FAIL;
    if (!configuration || !resolution)
        return KV_FAIL(E_POINTER);

    ComPtr<Kx3DApp> app;
    KV_CHECK(createInstance(app));
    KV_CHECK(app->Create(*configuration, {resolution[0], resolution[1]}, developerMode));
    // Reached only after Create has succeeded, so a failed attempt publishes nothing and can be
    // repeated. The pointer is copied, not moved, because app is still needed for the
    // QueryInterface below, which adds the host's own reference.
    publishApplication(app);
    logInfo("Created native application%s", developerMode ? " (developer mode)" : "");
    gPopcountBytes = choosePopcountBytes(usableCpuFeatures());

    // The application stays published even when there is nowhere to put it.
    return app->QueryInterface(iKx3DApp::iid, reinterpret_cast<void**>(out));
}
KV_GUARD

extern "C" HRESULT KELVANE_CALL openSerialPort(const wchar_t* portName, ISerialPort** out)
try {
    if (!portName || !out)
        return KV_FAIL(E_POINTER);
    ComPtr<CSerialPort> port;
    // Until detach, the port belongs to this ComPtr. If initialize fails, the port is released and
    // *out is not written; on success the caller receives the one reference.
    KV_CHECK(createInstance(port, makeSystemSerialDevice()));
    KV_CHECK(port->initialize(portName));
    *out = port.detach();
    return S_OK;
}
KV_GUARD

extern "C" HRESULT KELVANE_CALL getMonitorNames(SAFEARRAY** out)
try {
    if (!out)
        return KV_FAIL(E_POINTER);
    *out = makeStringArray(listMonitorNames(queryDisplays()));
    return S_OK;
}
KV_GUARD

} // namespace kelvane::win
