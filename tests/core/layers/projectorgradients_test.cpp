/*
 * Compares generated images with the same formula evaluated in double precision, (1 - dip) * (0.7
 * + peak) times a tint, first over a whole image and then on single pixels whose terms overflow,
 * vanish or are no number.
 */
#include "kvcore/slicing/layers/projectorgradients.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

double bell(const ProjectorGradient& gradient, double x, double y)
{
    const double squaredDistance = (x - gradient.x) * (x - gradient.x) + (y - gradient.y) * (y - gradient.y);
    return gradient.strength * std::exp(gradient.falloff * squaredDistance);
}

TEST(ProjectorGradients, ChannelsAreTheFormulaRoundedToNearest)
{
    const ProjectorGradientParams parameters = {0x1140C8FF, {10, 30, 0.6f, -0.004f}, {50.5f, 5, 0.3f, -0.02f}};
    // From the lowest byte up. The top byte 0x11 is not used: alpha starts from 255 and is scaled
    // like the colours.
    const double tint[] = {0xFF, 0xC8, 0x40, 255};
    const std::vector image = ProjectorGradients::create({70, 40}, parameters);
    ASSERT_EQ(image.size(), 70u * 40);
    for (int index = 0; index < 70 * 40; ++index) {
        const int x = index % 70, y = index / 70;
        const double factor = (1 - bell(parameters.dip, x, y)) * (0.7 + bell(parameters.peak, x, y));
        for (int channel = 0; channel < 4; ++channel)
            ASSERT_NEAR(image[index] >> 8 * channel & 255, tint[channel] * factor, 0.5001) << x << ", " << y;
    }
}

TEST(ProjectorGradients, ExtremeTermsSaturate)
{
    const auto pixel = [](ProjectorGradient dip, ProjectorGradient peak) {
        return ProjectorGradients::create({1, 1}, {0x00FF00FF, dip, peak})[0];
    };
    EXPECT_EQ(pixel({0, 0, 1, -1}, {}), 0u) << "the centre of a full dip";
    EXPECT_EQ(pixel({900, 0, 1, -1}, {}), 0xFFFF00FF) << "far from it";
    EXPECT_EQ(pixel({900, 0, 1, 1}, {}), 0u);
    EXPECT_EQ(pixel({}, {900, 0, 1, 1}), 0xFFFF00FF);
    // The exponential overflows to infinity here, and 0 times infinity would be NaN; the dip must
    // count as 0, which leaves 0.7 + 0.5, cut to the full tint.
    EXPECT_EQ(pixel({900, 0, 0, 1}, {0, 0, 0.5f, -1}), 0xFFFF00FF) << "a term without strength, however steep";
    EXPECT_EQ(pixel({0, 0, NAN, 0}, {}), 0u);
}

} // namespace
} // namespace kelvane::test
