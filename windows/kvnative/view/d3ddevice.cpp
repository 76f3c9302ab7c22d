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

ComPtr<ID3D11Query> submitGpuWork(const Direct3dDevice& gpu)
{
    const D3D11_QUERY_DESC desc{.Query = D3D11_QUERY_EVENT};
    const RenderLock lock;
    ComPtr<ID3D11Query> event;
    if (!failed(gpu.device->CreateQuery(&desc, event.put())))
        gpu.context->End(event.get());
    gpu.context->Flush();
    return event;
}

void finishGpuWork(const Direct3dDevice& gpu)
{
    constexpr ULONGLONG kPatienceMs = 10'000;
    const ULONGLONG start = GetTickCount64();
    const ComPtr<ID3D11Query> event = submitGpuWork(gpu);
    const auto pending = [&] {
        const RenderLock lock;
        return gpu.context->GetData(event.get(), nullptr, 0, 0) == S_FALSE;
    };
    while (event && pending() && GetTickCount64() - start < kPatienceMs)
        SwitchToThread();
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
