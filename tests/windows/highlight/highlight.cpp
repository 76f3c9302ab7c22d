#include "kvcore/supports/supportscontext.h"
#include "kvnative/view/d3ddevice.h"
#include "kvnative/view/unsupported/sliceplan.h"
#include "kvnative/view/unsupported/unsupportedhighlight.h"

#include "support/coretest.h"
#include "support/scratchfolder.h"
#include "support/supportsparameters.h"
#include "support/windows/methodpatch.h"

#include <gmock/gmock.h>

namespace kelvane::test {
namespace {

using Highlight = CoreTest;

std::vector<UnsupportedArea> areasOn(std::initializer_list<std::int32_t> layers)
{
    std::vector<UnsupportedArea> areas;
    for (const std::int32_t layer : layers)
        areas.emplace_back(UnsupportedArea{.x1 = 16, .y1 = 8, .layer = layer}).mask.init(16, 8);
    return areas;
}

TEST_F(Highlight, LayersBeyondTheCapacityOrTheBuildVolumeGetNoSlice)
{
    const auto areas = areasOn({7, 1, 1, -2, 3, 4, 7});
    const win::SlicePlan plan = win::planSlices(areas, 4, 2);
    EXPECT_THAT(plan.sliceOfLayer, ::testing::ElementsAre(-1, 0, -1, 1, -1));
    ASSERT_EQ(plan.slices.size(), 2u);
    EXPECT_EQ(plan.slices[0].size(), 2u);
    EXPECT_EQ(log.count("Some unsupported layers were out of range. Range: [ 0 - 4 ], layers { -2, 7 }"), 1);
}

TEST_F(Highlight, ALayerShowsItsNewestAreasAndNoneWhenTheyAreBeyondTheCapacity)
{
    const auto areas = areasOn({2, 1, 2, 1});
    const win::SlicePlan plan = win::planSlices(areas, 3, 3);
    EXPECT_THAT(plan.sliceOfLayer, ::testing::ElementsAre(-1, -1, 2, -1));
    EXPECT_EQ(plan.slices.size(), 3u);
}

TEST_F(Highlight, EachStepThatFailsIsNamedOnce)
{
    SupportsContext supports;
    supports.settings.parameters = defaultSupportsParameters();
    supports.areas = areasOn({12, 30});
    win::Direct3dDevice gpu;
    ASSERT_TRUE(SUCCEEDED(win::ensureDirect3dDevice(gpu)));
    ID3D11Device* device = gpu.device.get();

    using Device = ID3D11Device;
    const std::tuple<const char*, std::function<std::shared_ptr<void>()>, std::vector<std::string>> steps[] = {
        {"sampler",
         [&] { return std::make_shared<Failing<23, decltype(&Device::CreateSamplerState)>>(device, E_FAIL); },
         {"createSamplers (unsupportedhighlight.cpp)", "Create (unsupportedhighlight.cpp)"}},
        {"calibration",
         [&] { return std::make_shared<Failing<3, decltype(&Device::CreateBuffer)>>(device, E_FAIL); },
         {"Create (unsupportedhighlight.cpp)"}},
        {"slices",
         [&] { return std::make_shared<Failing<5, decltype(&Device::CreateTexture2D)>>(device, E_FAIL); },
         {"Create (unsupportedhighlight.cpp)"}},
        {"view of the slices",
         [&] { return std::make_shared<Failing<7, decltype(&Device::CreateShaderResourceView)>>(device, E_FAIL, 1); },
         {"Create (unsupportedhighlight.cpp)"}},
    };
    for (const auto& [step, fault, sites] : steps) {
        log.clear();
        {
            const win::RenderLock lock;
            const auto failing = fault();
            EXPECT_EQ(win::UnsupportedHighlight().Create(device, gpu.context.get(), supports), E_FAIL) << step;
        }
        EXPECT_EQ(log.failureSites(), sites) << step;
    }
    win::releaseDirect3dDevice();
}

TEST_F(Highlight, ADebugFolderGetsAPictureOfEveryAreaAndSlice)
{
    const ScratchFolder scratch;
    SupportsContext supports;
    supports.settings.parameters = defaultSupportsParameters();
    supports.settings.debugFolder = appendPath(scratch.path(), "new");
    supports.areas = areasOn({12, 30});

    win::Direct3dDevice gpu;
    ASSERT_TRUE(SUCCEEDED(win::ensureDirect3dDevice(gpu)));
    const win::RenderLock lock;
    EXPECT_EQ(win::UnsupportedHighlight().Create(gpu.device.get(), gpu.context.get(), supports), S_OK);
    for (const char* name : {"tx-z0013-s0000.png", "tx-z0031-s0001.png", "ua-z013-0-0.png", "ua-z031-0-0.png"})
        EXPECT_EQ(CStreamForRead().open(appendPath(supports.settings.debugFolder, name)), kOk) << name;
    win::releaseDirect3dDevice();
}

} // namespace
} // namespace kelvane::test
