/*
 * Checks, for several projector setups, that the tint for unsupported areas covers the overhang of
 * a model and goes away when it is switched off. The application starts with the projector size of
 * the test parameter, and the search takes its voxel densities and calibration grid from the same
 * parameter. One fixed camera below the plate draws a plain frame first, and later frames are
 * compared with it pixel by pixel.
 */
#include "support/windows/viewtest.h"

namespace kelvane::test {
namespace {

struct Printer {
    const char* name;
    Int2 projector;
    Double2 voxelsPerMm;
    bool distorted;

    friend std::ostream& operator<<(std::ostream& out, const Printer& printer) { return out << printer.name; }
};

class Highlight : public ViewTest, public ::testing::WithParamInterface<Printer> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(createApplication(kViewConfig, GetParam().projector), S_OK);
        openView();
    }

    // The distorted case bends the calibration grid, yet the test expects the same box of tint, so
    // the distortion must not shift the highlight in the scene.
    static SupportsParameters parameters()
    {
        SupportsParameters p = defaultSupportsParameters();
        p.voxelsPerMmX = GetParam().voxelsPerMm.x;
        p.voxelsPerMmY = GetParam().voxelsPerMm.y;
        if (GetParam().distorted) {
            p.calibrationGrid[3][0] += 0.04f;
            p.calibrationGrid[4][0] += 0.03f;
            p.calibrationGrid[4][1] -= 0.05f;
            p.calibrationGrid[6][1] -= 0.06f;
        }
        return p;
    }

    // The pixels whose colour the highlight changes, in millimetres of the plane that the camera looks up at.
    Box tintedSince(const Picture& plain)
    {
        const Picture now = frame();
        const Viewport viewport{0, 0, float(now.size.x), float(now.size.y), 0, 1};
        Box tinted;
        for (int y = 0; y < now.size.y; ++y) {
            for (int x = 0; x < now.size.x; ++x) {
                if (now.at({x, y}).g > plain.at({x, y}).g + 15)
                    tinted.add(
                        unprojectPoint(viewport, {x + 0.5f, y + 0.5f, 0}, lens.projection, lens.view, lens.world) /
                        lens.sceneScale);
            }
        }
        return tinted;
    }
};

TEST_P(Highlight, TintsTheOverhangAndNotTheLegThatStandsOnThePlate)
{
    // The leg covers x from 13 to 15 down to the plate. The slab runs on to x = 19 with its
    // underside 1 mm up, so only x from 15 to 19 hangs free.
    addModel(unionOfBoxes({{{13, -10, kPlate}, {15, -7, kPlate + 2}}, {{13, -10, kPlate + 1}, {19, -7, kPlate + 2}}}));
    look(Lens::orthographic({240, 160}, {16, -8.5f, kPlate - 30}, {16, -8.5f, kPlate}, 12));
    const Picture plain = frame();

    const auto [code, areas] = findUnsupported(parameters());
    ASSERT_EQ(view->ShowUnsupported(areas.get()), S_OK);
    const Box tinted = tintedSince(plain);
    EXPECT_LT(length(tinted.min.xy() - Float2{15.1f, -10}), 0.25);
    EXPECT_LT(length(tinted.max.xy() - Float2{19, -7}), 0.25);

    // A null set takes the tint away. The camera must not move between the frames, since the
    // comparison goes by pixel position.
    ASSERT_EQ(view->ShowUnsupported(nullptr), S_OK);
    EXPECT_TRUE(tintedSince(plain).empty());
}

// The first three cases span the same 48 by 27 mm: 1920 / 40 = 48, and 1284 pixels at 26.75 per
// millimetre make 48 too. The last has half the density of the first.
INSTANTIATE_TEST_SUITE_P(
    , Highlight,
    ::testing::Values(Printer{"Default", {1920, 1080}, {40, 40}, false},
                      Printer{"Distorted", {1920, 1080}, {40, 40}, true},
                      Printer{"HalfSizeInNoWholeBlocks", {1284, 724}, {1284 / 48.0, 724 / 27.0}, false},
                      Printer{"CoarserThanThePreview", {1920, 1080}, {20, 20}, false}),
    ::testing::PrintToStringParamName());

} // namespace
} // namespace kelvane::test
