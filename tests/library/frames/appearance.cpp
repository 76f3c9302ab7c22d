/*
 * Draws small scenes and checks single pixels against colours that follow from one fixed colour
 * scheme. Each test puts models into the view, aims the camera with look() and reads the pixel at
 * a point given in scene coordinates, which the lens turns into a position in the picture. Changes
 * to the scene, the slice or the camera must come before the read they are meant for, since a
 * picture shows the state at the time it is asked for.
 */
#include "support/windows/viewtest.h"

#include <gmock/gmock.h>

namespace kelvane::test {
namespace {

constexpr Int2 kSize{160, 160};

// Colours that a pixel can be told by: no grid, a white plate, and one light from the upper right of the camera.
const std::string kPlainColors = R"(
<viewConfig>
  <colorScheme>
    <basePlatform><colors emissive="#FFFFFF" diffuse="#000000"/></basePlatform>
    <model><colors emissive="#100804" diffuse="#C06020" specular="#204080" specularPower="4"/></model>
    <model state="selected"><colors emissive="#00FF00" diffuse="#000000"/></model>
    <crossSection edge="#FFFFFF" surface="#FF00C0"/>
    <selectedModelBounds color="#FFC000"/>
  </colorScheme>
  <lights>
    <light x="-1" y="-2" z="2"><diffuse>#FFFFCC</diffuse><specular>#FFFFFF</specular></light>
    <light x="0" y="0" z="-1"><diffuse>#FFFFFF</diffuse><specular>#FFFFFF</specular></light>
    <light><diffuse>0</diffuse><specular>0</specular></light>
  </lights>
</viewConfig>)";

// Pixel lists blue first, so the scheme's surface colour #FF00C0 is written here as C0, 00, FF.
constexpr Pixel kNothing{}, kWhite{255, 255, 255, 255}, kSectionFill{0xC0, 0, 0xFF, 255};

MATCHER_P(IsAbout, expected, "")
{
    // The bytes are promoted to int before the subtraction, so 1 - 3 gives -2 and not a wrapped
    // byte.
    return std::abs(arg.r - expected.r) <= 2 && std::abs(arg.g - expected.g) <= 2 &&
           std::abs(arg.b - expected.b) <= 2 && arg.a == expected.a;
}

MATCHER(IsModel, "")
{
    // Holds for the model's orange in any brightness, so the lighting need not be known. The white
    // plate fails on red above green, the section fill on its zero green, and a selected model on
    // its zero red.
    return arg.a == 255 && arg.r > arg.g && arg.g > 0 && arg.r > arg.b;
}

Pixel opaque(Double3 rgb)
{
    const auto channel = [](double value) { return std::uint8_t(roundAway(std::min(value, 1.0) * 255)); };
    return {channel(rgb.z), channel(rgb.y), channel(rgb.x), 255};
}

class Appearance : public ViewTest {
protected:
    void SetUp() override { start(kPlainColors); }

    // Each call draws anew, so a test that compares many pixels of one state keeps the Picture
    // instead.
    Pixel seenAt(Float3 point) { return frame().at(lens.pixelOf(point)); }
};

TEST_F(Appearance, FaceIsLitAsItsNormalAndTheLightsSay)
{
    // Turned and then stretched, so that the normal does not follow the model's own matrix.
    const Matrix transform = rotation({1, 0, 1}, -30) * Matrix::scaling({2, 1, 1.5f});
    place(addModel(box({-4, -4, -4}, {4, 4, 4})), transform);
    look(Lens::orthographic(kSize, {0, -2000, 0}, {}, 40));

    const auto edge = [&](Float3 direction) { return transformDirection(direction, transform).as<double>(); };
    // In this order x cross z is -y, the outward side of the face that looks at the camera. Two
    // transformed edges still span the face after uneven scaling, so their cross product stays
    // perpendicular to it.
    const Double3 normal = normalize(cross(edge({1, 0, 0}), edge({0, 0, 1})));
    // This camera has -x to its right and z above it. The second light shines at it from behind the model.
    const Double3 toLight = Double3{-1, -2, 2} / 3, toEye{0, -1, 0};
    const Double3 light = Double3{1, 1, 0.8} * dot(toLight, normal) + Double3{0.0533, 0.0988, 0.182};
    // The exponent is the scheme's specularPower, applied to the cosine between the normal and the
    // direction halfway between light and eye.
    const double gloss = std::pow(dot(normalize(toLight + toEye), normal), 4);
    const Double3 expected =
        Double3{0x10, 0x08, 0x04} + Double3{0xC0, 0x60, 0x20} * light + Double3{0x20, 0x40, 0x80} * gloss;

    EXPECT_THAT(seenAt(transformPoint({0, -4, 0}, transform)), IsAbout(opaque(expected / 255)));
    EXPECT_EQ(seenAt({18, 0, 18}), kNothing);
}

TEST_F(Appearance, WhatLeavesTheBuildVolumeHasTheOppositeHue)
{
    addModel(box({10, -20, kPlate}, {30, 0, kPlate + 5}));
    Lens turned = Lens::orthographic(kSize, {0, 0, 2000}, {}, 80);
    turned.world = rotation({0, 0, 1}, 40);
    look(turned);

    // An orange: red is the value, blue the minimum, and green's place between them the hue. Half a turn gives a blue.
    const Pixel inside = seenAt({22, -12, kPlate});
    ASSERT_THAT(inside, IsModel());
    // Swaps red and blue and mirrors green between them: red 200, green 100, blue 20 become red
    // 20, green 200 - (100 - 20) = 120, blue 200.
    const Pixel opposite{.b = inside.r, .g = std::uint8_t(inside.r - (inside.g - inside.b)), .r = inside.b, .a = 255};
    // Going from x = 22 to 26 crosses one limit of the volume and from y = -12 to -15 another, so
    // each axis is tested with the other still inside.
    EXPECT_THAT(seenAt({26, -12, kPlate}), IsAbout(opposite));
    EXPECT_THAT(seenAt({22, -15, kPlate}), IsAbout(opposite));

    // A sole on the plate lies on the boundary, which is inside.
    look(Lens::orthographic(kSize, {0, 0, -2000}, {}, 80));
    EXPECT_THAT(seenAt({15, -5, kPlate}), IsModel());
}

TEST_F(Appearance, ShadowLiesUnderAModelAndFadesAsItRises)
{
    constexpr Float3 kUnder{12, 6, kPlate};
    const ComPtr<iModel> model = addModel(box({8, 2, kPlate + 1}, {16, 10, kPlate + 3}));
    look(Lens::orthographic(kSize, {0, 0, 2000}, {}, 60));
    // Cuts the model away, but not its shadow.
    ASSERT_EQ(view->ShowSlice(-1, FALSE, nullptr), S_OK);

    const Picture low = frame();
    const int shade = low.at(lens.pixelOf(kUnder)).r;
    EXPECT_LT(shade, 70);
    // This point is 0.4 outside the box's edge at x = 16, where a soft shadow is neither full nor
    // gone.
    EXPECT_THAT(low.at(lens.pixelOf({16.4f, 6, kPlate})).r, testing::AllOf(testing::Gt(shade), testing::Lt(250)));
    // A shadow map read with a flipped axis would put the shadow at one of these points.
    for (const Float3 mirrored : {Float3{-12, 6, kPlate}, {12, -6, kPlate}, {-12, -6, kPlate}})
        EXPECT_EQ(low.at(lens.pixelOf(mirrored)), kWhite);

    place(model, Matrix::translation({0, 0, 4}));
    // The underside is now 1 + 4 = 5 above the plate, so the shadow must be paler but still there.
    EXPECT_THAT(seenAt(kUnder).r, testing::AllOf(testing::Gt(shade + 50), testing::Lt(230)));
    place(model, Matrix::translation({0, 0, 7.5f}));
    EXPECT_EQ(seenAt(kUnder), kWhite);
}

TEST_F(Appearance, SectionCutsTheModelAndCapsTheCut)
{
    constexpr Float3 kBelow{0, -5, -21}, kAbove{0, -5, -19};
    addModel(box({-5, -5, -30}, {5, 5, -10}));
    const Lens side = Lens::orthographic(kSize, {0, -200, -20}, {0, 0, -20}, 40);
    look(side);

    // The cut lies at z = -20, between the two points, and FALSE keeps what is below it. Below,
    // -0.7 cuts at z = -28 and TRUE keeps what is above.
    ASSERT_EQ(view->ShowSlice(-0.5f, FALSE, nullptr), S_OK);
    EXPECT_THAT(seenAt(kBelow), IsModel());
    EXPECT_EQ(seenAt(kAbove), kNothing);
    look(Lens::perspective(kSize, {10, -30, 40}, {0, 0, -20}));
    EXPECT_EQ(seenAt({0, 0, -20}), kSectionFill);

    ASSERT_EQ(view->ShowSlice(-0.7f, TRUE, nullptr), S_OK);
    look(Lens::perspective(kSize, {10, -30, -90}, {0, 0, -20}));
    EXPECT_EQ(seenAt({0, 0, -28}), kSectionFill);
    look(side);
    EXPECT_EQ(seenAt({0, -5, -29}), kNothing);
    EXPECT_THAT(seenAt(kAbove), IsModel());

    // A value past the top of the range ends the slicing, which S_FALSE reports, and the whole
    // model is back.
    ASSERT_EQ(view->ShowSlice(1.01f, FALSE, nullptr), S_FALSE);
    EXPECT_THAT(seenAt({0, -5, -29}), IsModel());
}

TEST_F(Appearance, BasePlateIsGoneFromBelow)
{
    addModel(box({-5, -5, kPlate}, {5, 5, kPlate + 5}));
    constexpr Float3 kBeside{15, 0, kPlate};

    look(Lens::perspective(kSize, {0, -60, kPlate + 90}, {0, 0, kPlate}));
    EXPECT_EQ(seenAt(kBeside), kWhite);

    look(Lens::perspective(kSize, {0, -60, kPlate - 90}, {0, 0, kPlate}));
    EXPECT_EQ(seenAt(kBeside), kNothing);
    // With the plate gone, the model's sole is seen although it lies in the plate's plane.
    EXPECT_THAT(seenAt({0, 0, kPlate}), IsModel());
}

TEST_F(Appearance, OnlyASelectedModelHasItsBoundsDrawn)
{
    const ComPtr<iModel> model = addModel(sphere({0, 0, -20}, 8, 200));
    look(Lens::orthographic(kSize, {0, -200, -20}, {0, 0, -20}, 30));
    const auto boundsPixels = [&] { return std::ranges::count(frame().pixels, Pixel{0, 0xC0, 0xFF, 255}); };

    EXPECT_EQ(boundsPixels(), 0);
    ASSERT_EQ(model->setDisplayState(DisplayState::Selected), S_OK);
    EXPECT_GT(boundsPixels(), 100);
    // The selected colours have no diffuse part, so the sphere is the same pure green whatever the
    // light.
    EXPECT_EQ(seenAt({1, -8, -21}), (Pixel{0, 255, 0, 255}));
}

} // namespace
} // namespace kelvane::test
