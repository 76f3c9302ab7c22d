/*
 * Puts three faults in the way of win::finishGpuWork and expects one warning per fault, with a
 * text that names the cause. A table pairs the expected text with a function that patches a
 * Direct3D method; the patch lasts while the returned pointer lives. Afterwards an undisturbed
 * wait must log nothing.
 */
#include "kvnative/view/d3ddevice.h"

#include "support/coretest.h"
#include "support/windows/methodpatch.h"

#include <functional>

namespace kelvane::test {
namespace {

using GpuWork = CoreTest;
using Context = ID3D11DeviceContext;

TEST_F(GpuWork, AWaitCutShortIsOneWarningThatSaysWhy)
{
    win::Direct3dDevice gpu;
    ASSERT_TRUE(SUCCEEDED(win::ensureDirect3dDevice(gpu)));
    // Returns a factory instead of the patch itself, so GetData stays intact until the loop calls
    // it.
    const auto answering = [&](HRESULT code) {
        return [&gpu, code] {
            return std::make_shared<Failing<29, decltype(&Context::GetData)>>(gpu.context.get(), code);
        };
    };
    const std::pair<std::string, std::function<std::shared_ptr<void>()>> faults[] = {
        {"Not waiting for the GPU to finish its work: CreateQuery failed, " + win::errorText(E_OUTOFMEMORY),
         [&] {
             return std::make_shared<Failing<24, decltype(&ID3D11Device::CreateQuery)>>(gpu.device.get(),
                                                                                        E_OUTOFMEMORY);
         }},
        {"Stopped waiting for the GPU to finish its work: GetData failed, " + win::errorText(DXGI_ERROR_DEVICE_REMOVED),
         answering(DXGI_ERROR_DEVICE_REMOVED)},
        // A GPU that never gets to the event.
        {"Stopped waiting for the GPU to finish its work: still busy after 50 ms", answering(S_FALSE)},
    };
    for (const auto& [warning, fault] : faults) {
        log.clear();
        {
            const auto patched = fault();
            // The 50 ms are the ones quoted in the last expected text. S_FALSE is a success code,
            // so that fault ends by time and not by an error.
            win::finishGpuWork(gpu, std::chrono::milliseconds(50));
        }
        const std::vector<LogLines::Line> lines = log.lines();
        EXPECT_EQ(lines.size(), 1u) << warning;
        for (const LogLines::Line& line : lines) {
            EXPECT_EQ(line.level, LogLevel::Warning);
            EXPECT_EQ(line.text, warning);
        }
    }

    log.clear();
    win::finishGpuWork(gpu);
    EXPECT_TRUE(log.lines().empty());
    win::releaseDirect3dDevice();
}

} // namespace
} // namespace kelvane::test
