#include "kvcore/supports/supportscontext.h"
#include "kvnative/view/d3ddevice.h"
#include "kvnative/view/unsupported/sliceplan.h"
#include "kvnative/view/unsupported/unsupportedhighlight.h"

#include "support/coretest.h"
#include "support/scratchfolder.h"
#include "support/supportsparameters.h"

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
