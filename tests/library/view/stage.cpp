/*
 * Checks what stands around the models: the labels on the platform's sides, the height scale, the
 * grid, and how they follow a new work area. The label tests replace the label pictures with
 * marked ones, so that a few pixels of a frame tell which label is shown and which way round. A
 * camera is set with look(), which also sets the lens that turns points in space into pixels; a
 * point must therefore be looked up before the camera moves on. The work area tests compare whole
 * frames and the matrices that the view reports.
 */
#include "support/windows/viewtest.h"

#include "kvcore/image/pngcodec.h"

#include <array>

namespace kelvane::test {
namespace {

constexpr int kCellsPerBand = 4;
constexpr Int2 kCell{16, 16};

Image8 blankLabels(int bands, std::uint8_t value = 0)
{
    Image8 image;
    EXPECT_EQ(image.create({kCell.x * kCellsPerBand, kCell.y * bands}), kOk);
    std::ranges::fill(image.pixels(), value);
    return image;
}

std::string png(const Image8& image)
{
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(writeGrayscale(bytes, image), kOk);
    return {bytes.begin(), bytes.end()};
}

// Label i is blank but for the upper half of its cell i % 4, which tells the label, its left and its top.
std::string markedLabels(int bands)
{
    Image8 image = blankLabels(bands);
    // Label 5, for example, gets its mark in cell 1: columns 16 to 31 of rows 80 to 87.
    for (int band = 0; band < bands; ++band)
        for (int y = 0; y < kCell.y / 2; ++y)
            std::fill_n(image.row(band * kCell.y + y) + band % kCellsPerBand * kCell.x, kCell.x, 255);
    return png(image);
}

class Labels : public ViewTest {
protected:
    static constexpr int kPixelsPerMm = 8;

    void SetUp() override
    {
        // The pictures must be in place before the base class sets up the view that is to show
        // them.
        log.resources = {{"side-labels.png", markedLabels(4)}, {"height-labels.png", markedLabels(9)}};
        ViewTest::SetUp();
    }

    // `rise` is how far the eye lies above the target, 100 mm away.
    Picture lookFrom(Float3 side, Float3 target, float rise, float buildHeight = 80)
    {
        constexpr Int2 kSize{640, 320};
        // The view is 640 / 8 = 80 mm wide and 40 mm high, so one millimetre is 8 pixels
        // everywhere in the picture. `side` must have unit length for the eye to be 100 mm away.
        look(Lens::orthographic(kSize, target + side * 100 + Float3{0, 0, rise}, target, kSize.x / kPixelsPerMm,
                                buildHeight));
        return frame();
    }

    // The bright ones among the eight half cells of a label on the screen, in reading order. Sizes are millimetres.
    static std::vector<int> marksOf(const Picture& picture, Int2 centre, Float2 size)
    {
        std::vector<int> marks;
        for (int cell = 0; cell < 2 * kCellsPerBand; ++cell) {
            // Gives the middle of a half cell as a fraction of the label. Cell 5 is column 1 of
            // the lower row, at (-0.125, 0.25), which on a label of 20 by 5 mm is 20 pixels left
            // of the centre and 10 below it. A mirrored label i would show mark 3 - i, and one
            // upside down a mark of 4 or more.
            const Float2 offset{(cell % kCellsPerBand - 1.5f) / kCellsPerBand, (cell / kCellsPerBand - 0.5f) / 2};
            if (picture.at(centre + (offset * size * kPixelsPerMm).as<int>()).r > 180)
                marks.push_back(cell);
        }
        return marks;
    }

    // For the column to the left or the right of the plate's corner that is outermost on the screen.
    std::vector<int> heightMarks(const Picture& picture, Float3 corner, int side)
    {
        constexpr Float2 kSize{128.f / 23, 2};
        // The label's inner edge touches the corner, so its centre is half a width further out:
        // 2.78 mm, or 22 pixels.
        return marksOf(picture, lens.pixelOf(corner) + Int2{int(side * kSize.x / 2 * kPixelsPerMm), 0}, kSize);
    }
};

TEST_F(Labels, EachSideOfThePlatformShowsItsOwnUprightAndUnmirrored)
{
    const Float3 sides[] = {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int label = 0; label < 4; ++label) {
        // The platform's sides stand 4 mm outside the plate of 48 by 27 mm: 24 + 4 = 28 and 13.5 +
        // 4 = 17.5.
        const Float3 centre = Float3{0, 0, kPlate - 3} + sides[label] * Float3{28, 17.5f, 0};
        const Picture picture = lookFrom(sides[label], centre, 10);
        EXPECT_EQ(marksOf(picture, lens.pixelOf(centre), {20, 5}), std::vector{label});
    }
}

TEST_F(Labels, TheHeightScaleStandsBesideThePlateWhileTheCameraIsLevel)
{
    const Float3 target{0, 0, kPlate + 15};
    const Picture front = lookFrom({0, -1, 0}, target, 0);
    for (int label = 0; label < 4; ++label) {
        // Seen from the front, +x points to the left of the screen, so the corner at x = 24 has
        // its column on the left.
        EXPECT_EQ(heightMarks(front, {24, 0, kPlate + 10.f * label}, -1), std::vector{label});
        EXPECT_EQ(heightMarks(front, {-24, 0, kPlate + 10.f * label}, +1), std::vector{label});
    }

    // A rise of 0.1 mm over 100 mm still counts as level. From here the corner at (-24, 13.5) lies
    // 24 * 0.8 + 13.5 * 0.6 = 27.3 mm left of the middle, further than the others.
    const Picture oblique = lookFrom({0.6f, 0.8f, 0}, target, 0.1f);
    EXPECT_EQ(heightMarks(oblique, {-24, 13.5f, kPlate + 10}, -1), std::vector{1});
    EXPECT_EQ(heightMarks(oblique, {24, -13.5f, kPlate + 20}, +1), std::vector{2});

    const Picture fromAbove = lookFrom({0, -1, 0}, target, 5);
    look(Lens::perspective(lens.size, {0, -100, target.z}, target));
    const Picture inPerspective = frame();
    // In the level view the left column is centred on pixel 106 (320 - 24 * 8 - 22), with labels 2
    // and 3 at rows 120 and 40. This region would therefore catch it if it were still drawn.
    for (const Picture* picture : {&fromAbove, &inPerspective})
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_LT(picture->at({x, y}).r, 150) << x << ", " << y;
}

TEST_F(Labels, SideLabelsHideNothingAroundTheirLetters)
{
    log.resources = {{"side-labels.png", png(blankLabels(4))}, {"height-labels.png", png(blankLabels(9, 255))}};
    // Opened again because the view from SetUp() was made with the marked pictures.
    openView();
    // Level, and a little from the right: the label on the platform's right side stands in front of the lowest height
    // label, whose lower end lies beside the top of the platform.
    const Float3 side = normalize(Float3{0.15f, -1, 0});
    const Picture picture = lookFrom(side, {0, 0, kPlate}, 0);
    const Float3 towardsTheLeft{-side.y, side.x, 0};
    // The lowest height label is 2 mm high and centred on the plate's level, so it reaches 1 mm
    // below it. This point, 0.75 mm below and 2 mm out from the corner, is still on it.
    const Float3 behind = Float3{24, 13.5f, kPlate - 0.75f} + towardsTheLeft * 2;
    EXPECT_GT(picture.at(lens.pixelOf(behind)).r, 180);
}

TEST_F(Labels, FollowANewWorkArea)
{
    const double size[] = {60, 40, 50};
    ASSERT_EQ(view->SetWorkAreaSize(size), S_OK);
    // A height of 50 mm puts the plate at -25, and the width of 60 mm puts its corner at 30.
    EXPECT_EQ(heightMarks(lookFrom({0, -1, 0}, {0, 0, -15}, 0, 50), {30, 0, -25 + 10}, -1), std::vector{1});

    const Float3 front{0, -17.5f, -25 - 3};
    const Picture picture = lookFrom({0, -1, 0}, front, 10, 50);
    EXPECT_EQ(marksOf(picture, lens.pixelOf(front), {20, 5}), std::vector{0});
}

class WorkArea : public ViewTest {
protected:
    using Matrices = std::array<Matrix, 3>;

    Matrices matrices()
    {
        Matrices m;
        EXPECT_EQ(view->GetMatrices(&m[0].rows[0].x, &m[1].rows[0].x, &m[2].rows[0].x), S_OK);
        return m;
    }

    Double3 buildSize()
    {
        PrinterGeometry geometry;
        EXPECT_EQ(app->getPrinterGeometry(&geometry), S_OK);
        return {geometry.buildSizeX, geometry.buildSizeY, geometry.buildSizeZ};
    }
};

TEST_F(WorkArea, AnUnusableSizeChangesNothing)
{
    const Picture before = frame();
    // The last size is finite as a double but far beyond the range of a float.
    for (const Double3 size : {Double3{0, 27, 80}, {48, -1, 80}, {48, 27, NAN}, {INFINITY, 27, 80}, {48, 27, 1e300}})
        EXPECT_EQ(view->SetWorkAreaSize(&size.x), E_INVALIDARG);
    EXPECT_EQ(buildSize(), (Double3{48, 27, 80}));
    EXPECT_TRUE(frame() == before);
}

TEST_F(WorkArea, ANewSizeRebuildsEverythingAroundTheSameCamera)
{
    addModel(box({-3, -3, -20}, {3, 3, -10}));
    look(Lens::perspective(kFrameSize, {30, -150, 20}, {0, 0, -15}));
    const Picture before = frame();

    const Double3 size{30, 20, 50};
    ASSERT_EQ(view->SetWorkAreaSize(&size.x), S_OK);
    EXPECT_EQ(buildSize(), size);
    // The new size must leave the camera as look() set it.
    EXPECT_EQ(matrices(), (Matrices{lens.world, lens.view, lens.projection}));
    const Picture resized = frame();
    EXPECT_FALSE(resized == before);

    // A fresh view has neither the model nor the camera, so both are set again. Equal frames then
    // show that resizing left nothing of the old size behind.
    openView();
    addModel(box({-3, -3, -20}, {3, 3, -10}));
    look(Lens::perspective(kFrameSize, {30, -150, 20}, {0, 0, -15}));
    EXPECT_TRUE(frame() == resized) << "a view that is created at this size";
}

class Grid : public ViewTest {
    // The software renderer's anisotropic filter does not mirror the texture properly at its edges.
    void SetUp() override
    {
        std::string configuration = kViewConfig;
        // The text must occur in the configuration, otherwise replace() throws. This start()
        // stands in for the one in the base class's SetUp().
        start(configuration.replace(configuration.find("a=\"4\""), 5, "a=\"1\""));
    }
};

TEST_F(Grid, HasALineEveryMillimetreAndAStrongOneEveryTen)
{
    // The walls are seen exactly edge on from above, and the floor from the side.
    const std::pair<Float3, Float3> eyesAndLines[] = {
        {{0, -0.01f, 100}, {1, 0, 0}}, {{0, -100, 0}, {1, 0, 0}}, {{100, 0, 0}, {0, 0, 1}}};
    for (const auto& [eye, along] : eyesAndLines) {
        const Float3 origin{0, 0, kPlate + 20};
        // Half a millimetre off along the other two axes, so that no line running the same way as
        // `along` is sampled by mistake.
        const Float3 betweenLines = (Float3::all(1) - along) * 0.5f;
        look(Lens::orthographic({600, 600}, origin + eye, origin, 24));
        const Picture picture = frame();
        const auto brightestNear = [&](float distance) {
            int red = 0;
            // At 600 pixels for 24 mm, a step of 0.02 mm is half a pixel, so no pixel across the
            // line is skipped.
            for (float offset = -0.1f; offset < 0.1f; offset += 0.02f)
                red =
                    std::max<int>(red, picture.at(lens.pixelOf(origin + betweenLines + along * (distance + offset))).r);
            return red;
        };

        for (const float major : {-10.f, 0.f, 10.f}) {
            EXPECT_GT(brightestNear(major), brightestNear(major + 1)) << major;
            EXPECT_GT(brightestNear(major + 1), brightestNear(major + 1.5f)) << major;
        }
        EXPECT_GT(brightestNear(10), brightestNear(5));
    }
}

} // namespace
} // namespace kelvane::test
