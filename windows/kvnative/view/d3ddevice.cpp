#include "kvnative/view/d3ddevice.h"

#include "kvcore/platform/sync.h"

#include <iterator>

extern "C" BOOLEAN NTAPI RtlDllShutdownInProgress();

namespace kelvane::win {
namespace {

struct ProcessDevice : Direct3dDevice {
    // When the process is ending, the driver's threads are already dead and releasing would wait for them for ever.
    ~ProcessDevice()
    {
        if (RtlDllShutdownInProgress()) {
            (void)context.detach();
            (void)device.detach();
        }
    }
};

// Not the render lock: workers create buffers while the thread that waits for them may hold that one.
constinit Mutex gDeviceMutex;
constinit ProcessDevice gDevice;

std::recursive_mutex gRenderMutex;

// Flushes even when no event can be made: the work is handed over all the same.
HRESULT submitWithEvent(const Direct3dDevice& gpu, ComPtr<ID3D11Query>& event)
{
    const D3D11_QUERY_DESC desc{.Query = D3D11_QUERY_EVENT};
    const RenderLock lock;
    const HRESULT created = gpu.device->CreateQuery(&desc, event.put());
    if (!failed(created))
        gpu.context->End(event.get());
    gpu.context->Flush();
    return created;
}

// S_OK once the GPU has reached the event, S_FALSE before.
HRESULT eventState(const Direct3dDevice& gpu, ID3D11Query* event)
{
    const RenderLock lock;
    return gpu.context->GetData(event, nullptr, 0, 0);
}

} // namespace

HRESULT ensureDirect3dDevice(Direct3dDevice& out)
{
    const std::lock_guard lock(gDeviceMutex);
    const bool existed = bool(gDevice.device);
    if (!existed) {
        constexpr D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                                 D3D_FEATURE_LEVEL_10_0};
        KV_CHECK(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                   kLevels, std::size(kLevels), D3D11_SDK_VERSION, gDevice.device.put(), nullptr,
                                   gDevice.context.put()));
    }
    out = gDevice;
    return existed ? S_FALSE : S_OK;
}

void submitGpuWork(const Direct3dDevice& gpu)
{
    const RenderLock lock;
    gpu.context->Flush();
}

void finishGpuWork(const Direct3dDevice& gpu, std::chrono::milliseconds patience)
{
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(patience.count());
    ComPtr<ID3D11Query> event;
    if (const HRESULT created = submitWithEvent(gpu, event); failed(created))
        return logWarning("Not waiting for the GPU to finish its work: CreateQuery failed, %s",
                          kStatusDescriber(created).c_str());

    HRESULT state;
    while ((state = eventState(gpu, event.get())) == S_FALSE && GetTickCount64() < deadline)
        SwitchToThread();
    if (failed(state))
        logWarning("Stopped waiting for the GPU to finish its work: GetData failed, %s",
                   kStatusDescriber(state).c_str());
    else if (state == S_FALSE)
        logWarning("Stopped waiting for the GPU to finish its work: still busy after %u ms",
                   unsigned(patience.count()));
}

void releaseDirect3dDevice()
{
    const std::lock_guard lock(gDeviceMutex);
    gDevice.context.reset();
    gDevice.device.reset();
}

RenderLock::RenderLock()
{
    gRenderMutex.lock();
}

RenderLock::~RenderLock()
{
    gRenderMutex.unlock();
}

} // namespace kelvane::win
