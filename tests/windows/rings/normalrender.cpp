/*
 * Tests that render the normals of a model's underside on a Direct3D 11 device and hold them
 * against a height map built from the same voxels. The fixture prepares one device and one set of
 * effects per test. A test adds boxes, runs search() and only then calls render(), because
 * render() sizes the map by the box of context.containers. The other tests cover the debug files
 * and what is returned and logged on failure.
 */
#include "kvnative/supports/rings/normalrender.h"
#include "kvcore/supports/rings/heightmap.h"
#include "kvnative/view/d3ddevice.h"

#include "support/coretest.h"
#include "support/scratchfolder.h"
#include "support/supportsjob.h"
#include "support/windows/methodpatch.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace kelvane::win {
namespace {

using test::box;

struct NormalRender : test::CoreTest, test::SupportsJob {
    NormalRender()
    {
        // A projector that is off by a millimetre or so across the plate.
        parameters.calibrationGrid[0][0] = 0.03f;
        parameters.calibrationGrid[4][1] = 0.47f;
        parameters.calibrationGrid[8][0] = 0.98f;
        // Ten voxels per millimetre along x and y make 100 columns per square millimetre, which
        // the expected areas below rely on.
        parameters.voxelsPerMmX = parameters.voxelsPerMmY = 10;
        parameters.layersPerMm = 10;
        EXPECT_TRUE(SUCCEEDED(ensureDirect3dDevice(gpu)));
        EXPECT_EQ(effects.Create(gpu.device.get(), false), S_OK);
    }

    // Runs Create before every draw, so one test can change the model or the debug folder between
    // calls. If Create fails, its result is returned and Render is not reached.
    HRESULT render(std::uint8_t modelId, const Path& debugFolder = {})
    {
        const RenderLock lock;
        const HRESULT created =
            normals.Create(gpu.device.get(), effects, context.containers.box(), voxelsPerMm(parameters),
                           loadCalibrationGrid(parameters.calibrationGrid), debugFolder);
        return FAILED(created) ? created : normals.Render(gpu.device.get(), gpu.context.get(), scene, modelId);
    }

    Direct3dDevice gpu;
    EffectSet effects;
    CNormalRender normals;
};

TEST_F(NormalRender, CoversTheColumnsOfItsModelWithTheNormalsOfItsUnderside)
{
    // A slab lying flat and one tilted by 30 degrees about x, off the plate's centre.
    add(box({-3, -2, 2}, {3, 2, 3}), Matrix::translation({6, 4, 0}) * test::onPlate());
    add(box({-2, -2, 0}, {2, 2, 1}),
        test::rotation({1, 0, 0}, 30) * Matrix::translation({-9, -5, 3}) * test::onPlate());
    search();
    HeightMap heights;
    ASSERT_EQ(buildHeightmap(heights, context.containers), kOk);

    // The two boxes have the ids 1 and 2. An unknown id is no error: S_FALSE is a success code,
    // and the map must then be zero throughout.
    ASSERT_EQ(render(3), S_FALSE) << "no such model";
    EXPECT_TRUE(std::ranges::all_of(normals.normals(), [](std::uint32_t texel) { return texel == 0; }));

    for (const std::uint8_t modelId : {1, 2}) {
        SCOPED_TRACE(int(modelId));
        ASSERT_EQ(render(modelId), S_OK);
        ASSERT_EQ(normals.normals().size(), heights.values.size());
        // The other model's columns stay empty, and the model's own differ from those of the heights only at its rim.
        // The table lies on the negative side of the voxels' x, the box on the positive.
        int covered = 0, disagreeing = 0;
        Double3 sum{};
        for (std::int32_t y = 0; y < heights.size.y; ++y)
            for (std::int32_t x = 0; x < heights.size.x; ++x) {
                const std::uint32_t texel = normals.normals()[std::size_t(y) * heights.size.x + x];
                // Adding origin.x turns the column index into a voxel coordinate, whose sign tells
                // the two models apart.
                const bool ofModel = heights.at({x, y}) != HeightMap::kNoHeight &&
                                     (context.containers.box().origin.x + x < 0) == (modelId == 1);
                covered += texel != 0;
                disagreeing += (texel != 0) != ofModel;
                if (texel == 0)
                    continue;
                // A texel holds x, y and z as signed bytes from the lowest byte up, and 127 in the
                // top one. A covered column can therefore never be 0, which leaves 0 free to mean
                // empty.
                EXPECT_EQ(texel >> 24, 127u);
                const Double3 n{double(std::int8_t(texel)), double(std::int8_t(texel >> 8)),
                                double(std::int8_t(texel >> 16))};
                EXPECT_GE(n.z, 0);
                sum = sum + normalize(n);
            }
        // The max keeps the division defined when nothing was covered; the area check below then
        // reports the failure.
        const Double3 mean = sum / std::max(covered, 1);
        const double tilt = modelId == 1 ? 0 : toRadians(30);
        // The model's footprint in columns. The flat slab gives 6 * 4 * 100 = 2400. The tilted one
        // is 4 mm wide and 4 cos 30° + 1 sin 30° = 3.964 mm deep, its thickness adding the second
        // term, which gives about 1586.
        const int area = int(std::lround((modelId == 1 ? 6 * 4 : 4 * (4 * std::cos(tilt) + std::sin(tilt))) * 100));
        EXPECT_NEAR(covered, area, area / 10);
        EXPECT_LT(disagreeing, area / 20) << "the map lines up with the voxels";
        // Smoothed towards the sides near the rim, so a little steeper than the underside on the whole.
        EXPECT_NEAR(mean.x, 0, 0.02);
        // The tilted slab passes with a y between 0.35 and 0.65 and a z above 0.766; the flat one
        // with a y up to 0.15 and a z above 0.9.
        EXPECT_NEAR(std::abs(mean.y), std::sin(tilt), 0.15);
        EXPECT_GT(mean.z, std::cos(tilt) - 0.1);
    }
}

TEST_F(NormalRender, ADebugFolderGivenOnALaterCallGetsTheNormalsAndTheDepths)
{
    add(box({-3, -2, 2}, {3, 2, 3}));
    search();
    ASSERT_EQ(render(1), S_OK);
    const test::ScratchFolder folder;
    ASSERT_EQ(render(1, folder.path()), S_OK);

    const std::filesystem::path path(folder.path());
    const Int3 size = context.containers.box().size();
    // A DDS file starts with 128 bytes, 4 of signature and 124 of header; after them come 4 bytes
    // per column.
    EXPECT_EQ(std::filesystem::file_size(path / "normals_gpu.dds"), 128 + 4 * std::uintmax_t(size.x) * size.y);
    // PNG is compressed, so its size can only be bounded from below.
    EXPECT_GT(std::filesystem::file_size(path / "heights_gpu.png"), 100u);
    EXPECT_EQ(render(1, folder.path() + L"/missing"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

TEST_F(NormalRender, ABufferThatCannotBeMadeIsNamedByItAndByRender)
{
    add(box({-3, -2, 2}, {3, 2, 3}));
    search();
    {
        // Slot 3 of the device's method table is CreateBuffer, the first method after the three of
        // IUnknown.
        const test::Failing<3, decltype(&ID3D11Device::CreateBuffer)> failing(gpu.device.get(), E_OUTOFMEMORY);
        EXPECT_EQ(render(1), E_OUTOFMEMORY);
    }
    // The order counts: the place where the buffer failed is logged first, then the caller that
    // passed the failure on.
    EXPECT_THAT(log.failureSites(), testing::ElementsAre("Create (simplebuffer.cpp)", "Render (normalrender.cpp)"));
}

} // namespace
} // namespace kelvane::win
