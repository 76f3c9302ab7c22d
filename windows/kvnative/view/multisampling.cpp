/*
 * Finds a sample count that the GPU can use for both the frame and its depth-stencil buffer.
 * checkMultisampling asks the device and returns 1 if shaders cannot load multisampled stencil.
 * Otherwise it collects the limits and leaves the choice to reduceSampleCount, which needs no
 * device of its own.
 */
#include "kvnative/view/multisampling.h"

#include "kvcore/utils/text.h"
#include "kvnative/interop/sharedframe.h"

namespace kelvane::win {
namespace {

// These get at most four samples, whatever they report.
constexpr bool isIntelHaswellGpu(UINT vendorId, UINT deviceId)
{
    // The low byte is ignored: 0x0A16 becomes 0x0A00 and matches, while 0x1616 becomes 0x1600 and
    // does not.
    const UINT family = deviceId & 0xFF00;
    return vendorId == 0x8086 && (family == 0x0400 || family == 0x0A00 || family == 0x0D00);
}
constexpr UINT kHaswellMaxSamples = 4;

bool canLoadMultisampledStencil(ID3D11Device* device)
{
    UINT support = 0;
    if (const HRESULT result = device->CheckFormatSupport(DXGI_FORMAT_X24_TYPELESS_G8_UINT, &support); failed(result)) {
        logError("CheckFormatSupport failed, %s", errorText(result).c_str());
        return false;
    }
    if (!(support & D3D11_FORMAT_SUPPORT_MULTISAMPLE_LOAD)) {
        logWarning("Your GPU doesn't support D3D11_FORMAT_SUPPORT_MULTISAMPLE_LOAD - MSAA will be disabled");
        return false;
    }
    return true;
}

HRESULT describeAdapter(ID3D11Device* device, DXGI_ADAPTER_DESC& desc)
{
    ComPtr<IDXGIDevice> dxgiDevice;
    if (failed(device->QueryInterface(IID_IDXGIDevice, dxgiDevice.putVoid()))) {
        logWarning("The device doesn't support IDXGIDevice");
        return E_NOINTERFACE;
    }
    ComPtr<IDXGIAdapter> adapter;
    KV_CHECK_AS("isIntelHaswellGpu", dxgiDevice->GetAdapter(adapter.put()));
    KV_CHECK_AS("isIntelHaswellGpu", adapter->GetDesc(&desc));
    return S_OK;
}

} // namespace

UINT reduceSampleCount(UINT requested, const SampleLimits& limits)
{
    UINT count = requested;
    // The second format starts from the count the first one accepted. If 8 samples suit the frame
    // but only 4 suit depth, 8 is halved once and the result is 4. A count of 1 is taken without
    // asking.
    for (const DXGI_FORMAT format : {kFrameFormat, DXGI_FORMAT_D24_UNORM_S8_UINT})
        while (count > 1 && !limits.supports(format, count))
            count /= 2;
    if (isIntelHaswellGpu(limits.vendorId, limits.deviceId))
        count = std::min(count, kHaswellMaxSamples);

    if (count != requested)
        logWarning("GPU doesn't support multisampling value %i, using %i instead", int(requested), int(count));
    return count;
}

UINT checkMultisampling(ID3D11Device* device, UINT requested, std::string& adapterDescription)
{
    // adapterDescription is left as it was on this path, and also when the adapter cannot be
    // described.
    if (requested == 1 || !canLoadMultisampledStencil(device))
        return 1;

    // Zeroed, so that if the query fails the vendor id matches nothing and no cap applies.
    DXGI_ADAPTER_DESC adapter{};
    if (!failed(describeAdapter(device, adapter)))
        adapterDescription = toUtf8(adapter.Description);

    const auto supports = [device](DXGI_FORMAT format, UINT count) {
        UINT qualityLevels = 0;
        // The call can succeed and still report zero quality levels, which means that the
        // combination is not supported.
        return !failed(device->CheckMultisampleQualityLevels(format, count, &qualityLevels)) && qualityLevels > 0;
    };
    return reduceSampleCount(requested, {supports, adapter.VendorId, adapter.DeviceId});
}

} // namespace kelvane::win
