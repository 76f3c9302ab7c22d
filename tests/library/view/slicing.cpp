/*
 * Checks a view through its host calls: the filled section that ShowSlice draws through a model,
 * and the layers that slicing returns. The section tests compare one pixel on the cut with the
 * fill colour, and a whole frame where nothing may remain. The layer tests look at the status, the
 * header, or an archive in memory that is measured and loaded again. Models are added before a
 * test slices, because a job takes them as they stand at that moment.
 */
#include "support/windows/hostarchive.h"
#include "support/windows/viewtest.h"

#include <numeric>

namespace kelvane::test {
namespace {

class Section : public ViewTest {
protected:
    // Positions run from -1 at the plate to 1 at the top. With the default height of 80 mm this is
    // -0.875 * 40 = -35, and the plate lies at -40.
    static constexpr float kPosition = -0.875f; // 5 mm above the plate
    static constexpr Float3 kOnCut{6, 0, kPlate + 5};

    void SetUp() override
    {
        ViewTest::SetUp();
        addModel(box({2, -3, kPlate}, {10, 3, kPlate + 10}));
    }

    bool showsFill()
    {
        const Pixel fill{.b = 0x00, .g = 0x80, .r = 0xFF, .a = 0xFF};
        // The pixel is found through the current lens, so the check still holds after look() has
        // moved the camera.
        return frame().at(lens.pixelOf(kOnCut)) == fill;
    }
};

TEST_F(Section, StaysThroughRefusalsAndIsHiddenJustPastEitherEnd)
{
    const Picture whole = frame();
    // Each pass shows the section afresh, since the one before ended with it hidden. A position of
    // 1.01 hides it, while 1.03 is refused and leaves the last section standing.
    for (const float hiding : {1.01f, -1.01f}) {
        EXPECT_EQ(view->ShowSlice(kPosition, FALSE, nullptr), S_OK);
        for (const float refused : {1.03f, -1.03f, NAN, INFINITY})
            EXPECT_EQ(view->ShowSlice(refused, FALSE, nullptr), kOutOfRange) << refused;
        EXPECT_TRUE(showsFill());

        EXPECT_EQ(view->ShowSlice(hiding, TRUE, nullptr), S_FALSE);
        EXPECT_TRUE(frame() == whole);
    }

    EXPECT_EQ(view->ShowSlice(kPosition, TRUE, nullptr), S_OK);
    look(Lens::perspective(kFrameSize, {0, -60, kPlate - 60}, kOnCut));
    EXPECT_TRUE(showsFill()) << "flipped, and from below";
    EXPECT_EQ(view->ShowSlice(-1, FALSE, nullptr), S_OK);
    EXPECT_EQ(view->ShowSlice(1, FALSE, nullptr), S_OK);
}

TEST_F(Section, IsWrittenAsSvgAndShownEvenWhenThatFails)
{
    HostWriteStream full;
    full.memory.failingCall = 0;
    EXPECT_EQ(view->ShowSlice(kPosition, FALSE, &full), kStreamFailure);
    EXPECT_TRUE(showsFill());

    HostWriteStream svg;
    EXPECT_EQ(view->ShowSlice(kPosition, FALSE, &svg), S_OK);
    const std::string& text = svg.memory.bytes;
    EXPECT_TRUE(text.starts_with("<?xml") && text.ends_with("</svg>")) << text;
    EXPECT_NE(text.find("10.000000"), text.npos) << text;
}

// In cubic millimetres.
double exposedVolume(const MemoryArchive& archive)
{
    double sum = 0;
    for (int layer = 0; layer < archive.header.layerCount; ++layer) {
        const Image8 image = archive.modelLayer(layer);
        sum += std::accumulate(image.pixels().begin(), image.pixels().end(), 0) / 255.0;
    }
    // At 40 by 40 pixels and 20 layers a millimetre, 32,000 fully lit pixels make one cubic
    // millimetre.
    return sum / (archive.header.densityX * archive.header.densityY * archive.header.densityZ);
}

using Slicing = ViewTest;

TEST_F(Slicing, TakesTheModelsAsTheyStandAndItsLayersLoadAgain)
{
    const ComPtr<iModel> stretched = addModel(box({0, 0, kPlate}, {2, 2, kPlate + 1}));
    place(stretched, Matrix::scaling({2, 1, 1}));
    addModel(box({-4, 0, kPlate}, {-1, 2, kPlate + 1}));
    // If it were still sliced, this box would add 4 * 3 * 1 = 12 to the volume below.
    ASSERT_EQ(view->RemoveModel(addModel(box({0, 3, kPlate}, {4, 6, kPlate + 1})).get()), S_OK);

    HostArchive archive;
    const auto [sliced, layers] = slice(defaultSlicingParameters(1));
    ASSERT_EQ(sliced, S_OK);
    ASSERT_EQ(layers->kompress(nullptr), S_OK);
    ASSERT_EQ(layers->save(&archive, 0, 0), S_OK);
    // The stretched box gives 4 * 2 * 1 = 8. Unstretched it would give 4, which the tolerance does
    // not cover.
    EXPECT_NEAR(exposedVolume(archive.memory), 8 + 6, 1.5);

    ComPtr<iLayers> loaded;
    HostArchive copy;
    ASSERT_EQ(view->loadLayers(&archive, loaded.put()), S_OK);
    ASSERT_EQ(loaded->save(&copy, 0, 0), S_OK);
    EXPECT_EQ(copy.memory.digest(), archive.memory.digest());

    archive.memory.header.densityX *= 2;
    EXPECT_EQ(view->loadLayers(&archive, loaded.put()), kWrongResolution);
    // The pointer held the layers of the first load until this call, so a refused load must leave
    // it empty.
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(log.hasFailure("loadLayers"));
}

// The reference sphere at the finest common factor, which the 32-bit build must also find room for.
TEST_F(Slicing, TakesASphereOf20MillimetresAtEightVoxelsAPixel)
{
    addModel(sphere({3, -2, kPlate + 10}, 10, 20000));
    const auto [sliced, layers] = slice(defaultSlicingParameters(8));
    ASSERT_EQ(sliced, S_OK);
    LayersHeader header{};
    ASSERT_EQ(layers->getInfo(&header), S_OK);
    EXPECT_NEAR(header.maxZ - header.minZ, 20 * 20, 2);
    EXPECT_NEAR(header.maxX - header.minX, 20 * 40, 4);
}

class AntiAliasing : public ViewTest, public ::testing::WithParamInterface<bool> {
    void SetUp() override { start(kViewConfig, GetParam()); }
};

TEST_P(AntiAliasing, OtherFactorsNeedDeveloperMode)
{
    addModel(box({0, 0, kPlate}, {0.2f, 0.2f, kPlate + 0.2f}));
    EXPECT_EQ(slice(defaultSlicingParameters(16)).code, S_OK);
    // 0x28 is the 40 of the log line, which is expected only when the factor is refused.
    EXPECT_EQ(slice(defaultSlicingParameters(0x28)).code, GetParam() ? S_OK : E_INVALIDARG);
    EXPECT_EQ(log.contains("Unsupported anti-aliasing factor 40"), !GetParam());
}

INSTANTIATE_TEST_SUITE_P(DeveloperMode, AntiAliasing, ::testing::Bool());

} // namespace
} // namespace kelvane::test
