/*
 * Checks three settings of the view against tables of worked cases: the lights read from XML, the
 * camera's projection for a window size, and the sample count a GPU can draw. The light table is
 * shared state, so its test loads the defaults before and after its own configuration.
 */
#include "kvcore/utils/numeric.h"
#include "kvnative/view/fx2/camera.h"
#include "kvnative/view/fx2/lights.h"
#include "kvnative/view/multisampling.h"
#include "support/coretest.h"

#include <bit>
#include <pugixml.hpp>

namespace kelvane::win {
namespace {

using Lights = test::CoreTest;
using Multisampling = test::CoreTest;

TEST_F(Lights, ConfigurationReplacesOnlyWhatItNamesAndAtMostThree)
{
    loadLights({});
    const LightTable defaults = lightTable();

    pugi::xml_document xml;
    // The foreign element takes no place in the table, the second light lacks z, the third is
    // empty, and the fourth is one too many.
    ASSERT_TRUE(xml.load_string(R"(<lights>
        <light x="0" y="3" z="-4"/>
        <other x="1" y="1" z="1"/>
        <light x="1" y="0"><diffuse>#FF0000</diffuse><specular>#00FF0080</specular></light>
        <light/>
        <light x="1" y="0" z="0"/></lights>)"));
    loadLights(xml.document_element());
    const LightTable loaded = lightTable();
    loadLights({});

    // Directions are normalized: (0, 3, -4) has length 5.
    EXPECT_EQ(loaded[0].direction, (Float3{0, 0.6f, -0.8f}));
    EXPECT_EQ(loaded[0].diffuse, defaults[0].diffuse);
    // Without all three coordinates the default direction stays, while the colours of the same
    // light are still taken.
    EXPECT_EQ(loaded[1].direction, defaults[1].direction);
    EXPECT_EQ(loaded[1].diffuse, (Float3{1, 0, 0}));
    // The fourth pair of digits in the colour, 80, is dropped.
    EXPECT_EQ(loaded[1].specular, (Float3{0, 1, 0}));
    EXPECT_EQ(loaded[2].direction, defaults[2].direction);
    EXPECT_EQ(log.count("max. 3 lights are supported"), 1);
}

TEST(Camera, ProjectionWidensForPortraitWindows)
{
    const struct {
        PixelSize size;
        // The portrait angle is 30 / 0.75 = 40 degrees. A window without width or height falls
        // back to an aspect of 4 / 3.
        double degrees, aspect;
    } cases[] = {{{1600, 900}, 30, 16. / 9}, {{600, 800}, 40, 0.75}, {{0, 0}, 30, 4. / 3}, {{100, 0}, 30, 4. / 3}};

    for (const auto& [size, degrees, aspect] : cases) {
        Camera camera;
        camera.buildProjection(size);
        // For 30 degrees the scale is 1 / tan(15 degrees), about 3.732; at 16 : 9 the horizontal
        // one is about 2.099.
        const double scale = 1 / std::tan(toRadians(degrees) / 2);
        EXPECT_NEAR(camera.projection.rows[1].y, scale, 1e-4) << size.width;
        EXPECT_NEAR(camera.projection.rows[0].x, scale / aspect, 1e-4) << size.width;
    }
}

TEST_F(Multisampling, CountIsHalvedUntilTheGpuCanDrawIt)
{
    const struct {
        // Colour and depth must both allow the count: 32 with a colour limit of 2 goes 16, 8, 4,
        // 2. 6 is no power of two and neither is 3, so it ends at 1. The fifth case is held to 4
        // by vendor and device together; changing either one gives 8.
        UINT requested, maxColor, maxDepth, vendor, device, expected;
    } cases[] = {
        {8, 8, 8, 0x10DE, 0x0A16, 8}, {8, 8, 4, 0, 0, 4},           {32, 2, 8, 0, 0, 2},
        {6, 8, 8, 0, 0, 1},           {8, 8, 8, 0x8086, 0x0A16, 4}, {8, 8, 8, 0x8086, 0x0B16, 8},
    };

    for (const auto& gpu : cases) {
        const auto supports = [&](DXGI_FORMAT format, UINT count) {
            return std::has_single_bit(count) &&
                   count <= (format == DXGI_FORMAT_D24_UNORM_S8_UINT ? gpu.maxDepth : gpu.maxColor);
        };
        log.clear();
        EXPECT_EQ(reduceSampleCount(gpu.requested, {supports, gpu.vendor, gpu.device}), gpu.expected);
        EXPECT_EQ(log.contains("GPU doesn't support multisampling value " + std::to_string(gpu.requested) + ", using " +
                               std::to_string(gpu.expected) + " instead"),
                  gpu.expected != gpu.requested);
    }
}

} // namespace
} // namespace kelvane::win
