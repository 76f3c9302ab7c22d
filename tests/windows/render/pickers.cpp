/*
 * Draws known shapes through a Stage and asks the two pickers what lies under a pixel. The model
 * picker reads model ids from the frame's stencil and answers one call late, so the tests make a
 * second call to collect the result of the first. The triangle picker answers at once with the
 * index of a triangle in the mesh.
 */
#include "stage.h"

#include "kvnative/view/buffers/gpubufferinterop.h"
#include "kvnative/view/picking/modelpicker.h"
#include "kvnative/view/picking/trianglepicker.h"
#include "support/windows/methodpatch.h"

#include <gmock/gmock.h>

namespace kelvane::test {
namespace {

const Lens kFromAbove = Lens::orthographic({160, 120}, {0, -1, 100}, {}, 40);

TEST(ModelPicker, ReadsTheStencilOfSingleAndMultisampledFrames)
{
    const ScopedEnvironment env;
    for (const UINT samples : {1, 4}) {
        Stage stage(kFromAbove, samples);
        stage.show(std::make_shared<ModelMesh>(), box({2, 2, 0}, {12, 8, 1}), {})->modelId = 7;
        // This box lies over the right part of the first one and higher, so at x = 10 its id has
        // to win.
        stage.show(std::make_shared<ModelMesh>(), box({8, 2, 2}, {12, 8, 3}), {})->modelId = 254;
        stage.draw();

        win::CModelPicker picker;
        std::optional<win::Pick> previous;
        const auto pickAt = [&](Int2 position) {
            return picker.doPicking(stage.gpu.context.get(), stage.interop.frameStencilView(), position, previous);
        };
        // Before Create the picker declines with S_FALSE, which is a success code and differs from
        // S_OK.
        EXPECT_EQ(pickAt({}), S_FALSE) << "not created";
        ASSERT_EQ(picker.Create(stage.gpu.device.get(), stage.render.renderState.effects()), S_OK);

        for (const auto& [point, id] : {std::pair{Float3{4, 5, 1}, 7}, {{10, 5, 3}, 254}, {{4, -5, 0}, 0}}) {
            const Int2 position = kFromAbove.pixelOf(point);
            ASSERT_EQ(pickAt(position), S_OK);
            // The position of this call does not matter: it is made to fetch the answer for the
            // one before, which comes back with its own position.
            ASSERT_EQ(pickAt({}), S_OK);
            EXPECT_EQ(previous, (win::Pick{position, std::uint8_t(id)})) << samples << " samples, id " << id;
        }
    }
}

TEST(ModelPicker, AReadThatCannotBeCollectedIsLoggedTwiceAndCollectedByTheNextCall)
{
    const ScopedEnvironment env;
    Stage stage(kFromAbove);
    stage.show(std::make_shared<ModelMesh>(), box({2, 2, 0}, {12, 8, 1}), {})->modelId = 7;
    stage.draw();

    win::CModelPicker picker;
    ASSERT_EQ(picker.Create(stage.gpu.device.get(), stage.render.renderState.effects()), S_OK);
    std::optional<win::Pick> previous;
    const auto pickAt = [&](Int2 position) {
        return picker.doPicking(stage.gpu.context.get(), stage.interop.frameStencilView(), position, previous);
    };
    const Int2 position = kFromAbove.pixelOf({4, 5, 1});
    ASSERT_EQ(pickAt(position), S_OK);
    {
        // Mapping is refused for one call, the one that should collect the read started above.
        const Failing<14, decltype(&ID3D11DeviceContext::Map)> failing(stage.gpu.context.get(), DXGI_ERROR_DEVICE_HUNG);
        EXPECT_EQ(pickAt({}), DXGI_ERROR_DEVICE_HUNG);
    }
    EXPECT_THAT(stage.log.failureSites(), testing::ElementsAre("Get (pickerrt.cpp)", "doPicking (modelpicker.cpp)"));
    EXPECT_EQ(previous, std::nullopt);

    // The pending read survived the failure: the result carries the first position, not the one of
    // the failed call.
    ASSERT_EQ(pickAt({}), S_OK);
    EXPECT_EQ(previous, (win::Pick{position, 7}));
}

TEST(TrianglePicker, FindsTheNearestTriangleThatFacesTheCameraAndIsNotCutAway)
{
    const auto facingUp = [](float x, float z) { return Triangle{{{x - 3, -3, z}, {x + 3, -3, z}, {x, 3, z}}}; };
    const ScopedEnvironment env;
    Stage stage(kFromAbove);
    // The order gives the expected indices: 0 stands alone at x = 10, while 1, 2 and 3 are stacked
    // at x = 0 with heights 0, 10 and 5. The reversed triangle at x = -10 comes last.
    const Triangles upwards = {facingUp(10, 0), facingUp(0, 0), facingUp(0, 10), facingUp(0, 5)};
    const auto node = stage.show(std::make_shared<ModelMesh>(), joined(upwards, insideOut({facingUp(-10, 0)})), {});

    win::TrianglePicker picker;
    ASSERT_EQ(picker.Create(stage.gpu.device.get(), stage.render.renderState.effects()), S_OK);
    const auto triangleAt = [&](float x) {
        // Drawing first lets a section height set since the last pick go through a frame before
        // the constants are used.
        stage.draw();
        const auto mesh = win::gpuBufferOn(stage.gpu.device.get(), *node->drawable);
        std::optional<std::uint32_t> triangle;
        EXPECT_EQ(picker.pick(stage.gpu.context.get(), {*mesh, stage.render.constants.model(node->id), 1}, {160, 120},
                              kFromAbove.pixelOf({x, 0, 0}), triangle),
                  S_OK);
        return triangle;
    };

    EXPECT_EQ(triangleAt(10), 0u);
    EXPECT_EQ(triangleAt(0), 2u);
    // At y = 0 the triangles are 1.5 wide to either side, so x = 5 falls in the gap between 1.5
    // and 8.5.
    EXPECT_EQ(triangleAt(5), std::nullopt);
    EXPECT_EQ(triangleAt(-10), std::nullopt);
    // A cut at height 7 removes the triangle at 10, which leaves the one at 5 as the nearest.
    stage.render.camera.sectionHeight = 7 * kFromAbove.sceneScale;
    EXPECT_EQ(triangleAt(0), 3u);
}

} // namespace
} // namespace kelvane::test
