// The one Direct3D 11 device of the process, and the lock around its immediate context.
//
// Any thread may create resources on the device at any time. Whoever uses the immediate context holds a RenderLock.
#pragma once

#include "kvnative/utils/comptr.h"

#include <chrono>
#include <d3d11.h>

namespace kelvane::win {

struct Direct3dDevice {
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

// Hands out the device of the process: S_OK when it had to be created, S_FALSE when it was there.
HRESULT ensureDirect3dDevice(Direct3dDevice& out);

// Hands what the immediate context holds to the GPU.
void submitGpuWork(const Direct3dDevice& gpu);

// Waits until the GPU has done what was handed to it, though never for longer than `patience`: a device that never
// finishes must not hang its caller. A wait cut short is logged as a warning; the caller goes on as if it had ended.
void finishGpuWork(const Direct3dDevice& gpu, std::chrono::milliseconds patience = std::chrono::seconds(10));

// The next user gets a new device. Those who hold the old one keep it, and so do the resources made on it.
void releaseDirect3dDevice();

// Holds the lock that serialises the immediate context. It is the view's scene lock as well: a frame holds it from
// start to end, so whatever a frame reads is changed under it. The lock is recursive.
//
// Order: a view's models lock, then this one, then the scene's node-map lock, then the mesh height-index lock.
class RenderLock {
public:
    RenderLock();
    ~RenderLock();
    RenderLock(const RenderLock&) = delete;
    RenderLock& operator=(const RenderLock&) = delete;
};

} // namespace kelvane::win
