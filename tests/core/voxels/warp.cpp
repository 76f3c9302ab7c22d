/*
 * Checks the calibration warp against shifts worked out by hand, first for single points in double
 * and single precision, then for a box taken into the warped frame and a rectangle taken back out
 * of it.
 */
#include "kvcore/config/warp.h"
#include "support/coretest.h"

namespace kelvane::test {
namespace {

using Warp = CoreTest;

TEST_F(Warp, ControlPointsPullWithTheirBezierWeights)
{
    // On the plate of 480 x 270 voxels: the middle point 48 to the right, the last of the first row 27 up.
    CalibrationGrid grid = kIdentityGrid;
    grid[4].x += 0.1f;
    grid[2].y += 0.1f;
    // At the centre the weights along an axis are 0.25, 0.5 and 0.25, so the middle point pulls
    // with 0.5 * 0.5 and the corner with 0.25 * 0.25. At x = 480 the parameter is 1.5 and the
    // middle weight turns negative: 2 * 1.5 * -0.5 * 0.5 = -0.75.
    const std::pair<Double2, Double2> cases[] = {
        {{-240, 135}, {-240, 135}},
        {{240, -135}, {240, -108}},
        {{0, 0}, {48 * 0.25, 27 / 16.0}},
        {{480, 0}, {480 - 48 * 0.75, 27 * 2.25 * 0.25}}, // beyond the plate
    };
    for (const auto& [point, expected] : cases) {
        EXPECT_LT(length(warpPoint({grid, {10, 10}}, point) - expected), 1e-4);
        EXPECT_LT(length(warpPointF({grid, {10, 10}}, point.as<float>()).as<double>() - expected), 1e-3);
    }
}

TEST_F(Warp, BoundsFollowTheCornersAndUnwarpingLeadsBackToTheModelFrame)
{
    CalibrationGrid sheared = kIdentityGrid;
    for (Float2& point : sheared)
        point.x += 0.1f * (point.y - 0.5f);
    const Double3 density{10, 20, 5};
    const QuadraticWarp warp(sheared, density.xy());

    const float shear = 0.1f * 48 / 27;
    const Box bounds = warpBounds(warp, density, {{-1, -2, -3}, {3, 4, 5}});
    EXPECT_LT(length(bounds.min - Float3{-1 - 2 * shear, -2, -3}), 1e-4);
    EXPECT_LT(length(bounds.max - Float3{3 + 4 * shear, 4, 5}), 1e-4);

    // Before the warp the points are (-1, -2) and (3, 4) mm; half a turn into the model frame
    // makes them the corners (-3, -4) and (1, 2).
    const Rect model = unwarpRect({warp({-10, -40}).as<float>(), warp({30, 80}).as<float>()}, sheared, density.xy());
    EXPECT_LT(length(model.min - Float2{-3, -4}), 1e-4);
    EXPECT_LT(length(model.max - Float2{1, 2}), 1e-4);
}

} // namespace
} // namespace kelvane::test
