// The functions that KelvaneNative.dll exports, under these undecorated names in both bitnesses. A null pointer where
// one is needed gives E_POINTER.
#pragma once

#include <kelvane/application.h>
#include <kelvane/serialport.h>

#include <oaidl.h>

namespace kelvane {

extern "C" {

// Installs the sink (null for none) and the highest level that it wants. The engine holds a reference until the sink is
// replaced or the library is unloaded. Call this while no other thread is inside the engine.
HRESULT KELVANE_CALL initLogger(iLoggingSink* sink, std::uint8_t maxLevel);

// Creates the application from its <viewConfig> XML and the projector's width (1280 to 7680) and height (720 to 4320).
// It lives until the library is unloaded: once it exists, further calls give E_FAIL.
HRESULT KELVANE_CALL createApplication(iReadStream* configuration, const std::int32_t resolution[2], BOOL developerMode,
                                       iKx3DApp** out);

// Opens "COM" and one to three digits, in any letter case.
HRESULT KELVANE_CALL openSerialPort(const wchar_t* portName, ISerialPort** out);

// Gives an array of BSTR, which the caller destroys: the device name and the readable name of each monitor in turn.
// Without any monitor the array is null.
HRESULT KELVANE_CALL getMonitorNames(SAFEARRAY** out);

// These three copy a support-points file, and need no application. `*written` becomes 1 when they wrote one, and 0,
// with S_FALSE, when nothing remained to write. The first two leave out the points and rings of a model.
HRESULT KELVANE_CALL filterSupportPoints(iReadStream* in, iWriteStream* out, std::uint32_t modelId,
                                         std::uint32_t* written);
HRESULT KELVANE_CALL deleteModelsSupportPoints(iReadStream* in, iWriteStream* out, std::uint32_t modelId,
                                               std::uint32_t* written);
// Adds a copy of one model's points and rings under a new id; `*cloned` tells whether it had any.
HRESULT KELVANE_CALL cloneModelsSupportPoints(iReadStream* in, iWriteStream* out, std::uint32_t sourceId,
                                              std::uint32_t newId, std::uint32_t* written, std::uint32_t* cloned);

// Camera matrices that match the 3D view's own bit for bit: row-major, for row vectors, left-handed, with depth from 0
// to 1. Given a null pointer they write nothing.
void KELVANE_CALL matrixLookAtLH(const float eye[3], const float at[3], const float up[3], float out[16]);
void KELVANE_CALL matrixPerspectiveFovLH(float fovYRadians, float aspect, float nearZ, float farZ, float out[16]);
void KELVANE_CALL matrixOrthographicLH(float width, float height, float nearZ, float farZ, float out[16]);
void KELVANE_CALL matrixOrthographicOffCenterLH(float left, float right, float bottom, float top, float nearZ,
                                                float farZ, float out[16]);

} // extern "C"

} // namespace kelvane
