/*
 * Creates two label renderers while the device refuses either a sampler or a buffer, and expects
 * E_FAIL with a single logged failure site, the renderer's own Create, in the four combinations.
 */
#include "stage.h"

#include "support/windows/methodpatch.h"

#include <gmock/gmock.h>

namespace kelvane::test {
namespace {

using Device = ID3D11Device;

// Only the image is the texture's to name: the rest of a renderer's creation fails under the renderer's name alone.
TEST(Labels, ASamplerOrColourThatCannotBeMadeFailsTheRendererWithOneLine)
{
    const ScopedEnvironment env;
    Stage stage(Lens::orthographic({16, 16}, {0, 0, 100}, {}, 48));
    // The stage registers an image for the height labels alone. Without this copy the side labels
    // would lack theirs, and their creation could fail for another reason than the patched method.
    stage.log.resources["side-labels.png"] = stage.log.resources["height-labels.png"];
    ID3D11Device* device = stage.gpu.device.get();
    ID3D11DeviceContext* context = stage.gpu.context.get();

    const std::pair<const char*, std::function<HRESULT()>> renderers[] = {
        {"Create (labelsrender.cpp)",
         [&] {
             return win::CLabelsRender().Create(device, context, {{-30, -20, -45}, {30, 20, -40}});
         }},
        {"Create (heightlabelsrender.cpp)", [&] { return win::CHeightLabelsRender().Create(device, context); }},
    };
    const std::pair<const char*, std::function<std::shared_ptr<void>()>> faults[] = {
        {"sampler",
         [&] { return std::make_shared<Failing<23, decltype(&Device::CreateSamplerState)>>(device, E_FAIL); }},
        {"colour", [&] { return std::make_shared<Failing<3, decltype(&Device::CreateBuffer)>>(device, E_FAIL); }},
    };
    for (const auto& [site, create] : renderers) {
        for (const auto& [what, fault] : faults) {
            stage.log.clear();
            {
                // The patch has to cover create() and ends with the block, so the next combination
                // meets just its own fault.
                const auto failing = fault();
                EXPECT_EQ(create(), E_FAIL) << site << ", " << what;
            }
            EXPECT_THAT(stage.log.failureSites(), testing::ElementsAre(site)) << what;
        }
    }
}

} // namespace
} // namespace kelvane::test
