/*
 * Checks what LayerSet draws into a Canvas: where the image falls in the print area, the tints of
 * the preview, the tips on their own, and the projector's colour compensation. Pictures come from
 * voxels before kompress() and from frames after it, so a test that looks at both must do so in
 * that order. setProjectorGradients acts on the current `layers`, and is called again for each new
 * LayerSet that needs it.
 */
#include "layersettest.h"

#include "kvcore/slicing/layers/projectorgradients.h"

namespace kelvane::test {
namespace {

class Pictures : public LayerSetTest {
protected:
    std::uint32_t previewAt(int layer, int x, int y)
    {
        Canvas canvas(*layers);
        EXPECT_EQ(layers->generatePreview(layer, canvas.target()), kOk);
        return canvas.at(x, y);
    }

    // `levelsAt` takes a pixel of the layer image.
    void expectCompensated(int layer, const Image8& image, const std::function<std::uint32_t(int, int)>& levelsAt)
    {
        // Canvas and image coordinates agree here because the image begins at the print area's
        // centre, so none of its first rows or columns is cut off. Each of the four channels is
        // scaled apart and rounded down: a pixel of 200 under a level of 128 gives 100.
        const Canvas canvas = projected(layer);
        for (int y = 0; y < canvas.size.y; ++y)
            for (int x = 0; x < canvas.size.x; ++x)
                for (const int shift : {0, 8, 16, 24})
                    ASSERT_EQ(canvas.at(x, y) >> shift & 255, image.row(y)[x] * (levelsAt(x, y) >> shift & 255) / 255)
                        << "layer " << layer << " at " << x << ", " << y;
    }
};

TEST_F(Pictures, TheImageIsPlacedByItsOffsetAndCutToThePrintArea)
{
    slice();
    MemoryArchive archive = kompressAndSave();
    const Image8 grain = makeImage({128, 128}, [](int x, int y) { return noise(x, y); });
    archive.frames[{0, FrameKind::ModelKey}] = encodePlainPng(grain);

    struct Case {
        Int2 offset, visibleOrigin, visibleSize;
    };
    // The origin is {160, 100} less the offset. For {179, 103} it is {-19, -3}, which cuts the 128
    // by 128 image to 109 by 125; for {-160, 0} it is x = 320, the right edge of the area, and
    // nothing is left.
    for (const Case& c : {Case{{64, 64}, {96, 36}, {128, 128}}, Case{{179, 103}, {0, 0}, {109, 125}},
                          Case{{-159, -90}, {319, 190}, {1, 10}}, Case{{-160, 0}, {}, {}}}) {
        archive.header.offsetX = c.offset.x;
        archive.header.offsetY = c.offset.y;
        ASSERT_EQ(load(archive), kOk);
        EXPECT_EQ(layers->viewRect().origin, (Int2{160, 100} - c.offset));
        EXPECT_EQ(layers->viewRect().visibleOrigin, c.visibleOrigin);
        EXPECT_EQ(layers->viewRect().visibleSize, c.visibleSize);
        EXPECT_TRUE(shows(projected(0), grain));
    }
}

TEST_F(Pictures, ThePreviewTintsSupportsGreenAndTipsBlue)
{
    constexpr std::uint32_t kGreen = 0xFF80FF80, kBlue = 0xFF8080FF, kWhite = 0xFFFFFFFF;
    sliceWithSupport();
    EXPECT_EQ(previewAt(3, 2, 90), kGreen);
    EXPECT_EQ(previewAt(9, 0, 88), kGreen);
    // The tip begins in layer 9, where the stem still stands, and its tint wins where they
    // overlap.
    EXPECT_EQ(previewAt(9, 2, 90), kBlue);
    EXPECT_EQ(previewAt(9, 50, 50), 0u);
    EXPECT_EQ(previewAt(25, 45, 40), kWhite);

    // Of the supports, only the tips outlive the voxels.
    kompressAndSave();
    EXPECT_EQ(previewAt(9, 0, 88), kWhite);
    EXPECT_EQ(previewAt(9, 2, 90), kBlue);

    Canvas canvas(*layers);
    for (const int layer : {-1, 128}) {
        EXPECT_EQ(layers->generatePreview(layer, canvas.target()), kBounds);
        projected(layer, ProjectorMode::Layer, kBounds);
        projected(layer, ProjectorMode::SupportTips, kBounds);
    }
}

TEST_F(Pictures, TheSupportsModeShowsTheTipsWithoutCompensation)
{
    const Image8 tip = makeImage({128, 128}, [](int x, int y) { return x / 2 == 1 && y / 2 == 45 ? 255 : 0; });
    sliceWithSupport();
    // If the tips were compensated, this would dim them from 255 to 16.
    layers->setProjectorGradients({0x10101010});
    EXPECT_TRUE(shows(projected(9, ProjectorMode::SupportTips), tip));
    // Drawing from voxels, a layer without tips returns kFalse and writes nothing; from frames it
    // is drawn black, as checked below.
    EXPECT_EQ(projected(8, ProjectorMode::SupportTips, kFalse).at(2, 90), Canvas::kUnwritten);

    MemoryArchive archive = kompressAndSave();
    EXPECT_TRUE(shows(projected(9, ProjectorMode::SupportTips), tip));
    EXPECT_TRUE(shows(projected(8, ProjectorMode::SupportTips), blackImage({128, 128})));

    // Neither a loaded job nor one without supports has any.
    ASSERT_EQ(load(archive), kOk);
    projected(9, ProjectorMode::SupportTips, kFalse);
    slice();
    projected(9, ProjectorMode::SupportTips, kFalse);
    kompressAndSave();
    projected(9, ProjectorMode::SupportTips, kFalse);
}

TEST_F(Pictures, CompensationSparesTheEarlyLayersItsColour)
{
    constexpr std::uint32_t kColor = 0x8020C0F0, kWhite = 0xFFFFFFFF;
    const auto flat = [](std::uint32_t color) { return [=](int, int) { return color; }; };
    // As those given below, but from the corner of the layer image.
    const auto gradients = [](std::uint32_t color) {
        // Projector coordinates start at the area's corner and these at its centre, so {200, 130}
        // becomes {40, 30} and {160, 100} becomes {0, 0}.
        const auto image = ProjectorGradients::create({128, 128}, {color, {40, 30, 0.5f, -0.01f}, {0, 0, 0.2f, -1}});
        return [=](int x, int y) { return image[y * 128 + x]; };
    };

    for (const int startLayer : {0, 4}) {
        SlicingParameters parameters = defaultSlicingParameters();
        parameters.edgeFilter.startLayer = startLayer;
        slice(parameters);
        const MemoryArchive archive = kompressAndSave();
        // The last layer drawn without the colour. With start layer 0 it gets no gradients either;
        // otherwise it keeps them in white.
        const int lastEarly = archive.header.minZ + startLayer;
        const Image8 early = archive.modelLayer(lastEarly), late = archive.modelLayer(lastEarly + 1);

        layers->setProjectorGradients({kColor, {200, 130, 0.5f, -0.01f}, {160, 100, 0.2f, -1}});
        expectCompensated(lastEarly + 1, late, gradients(kColor));
        if (startLayer == 0)
            expectCompensated(lastEarly, early, flat(kWhite));
        else
            expectCompensated(lastEarly, early, gradients(kWhite));

        // With these values the gradients change no level, so only the colour is left, and the
        // early layer goes without that too.
        layers->setProjectorGradients({kColor, {200, 130, 0.0001f, 0}, {0, 0, 0.0001f, 0}});
        expectCompensated(lastEarly + 1, late, flat(kColor));
        expectCompensated(lastEarly, early, flat(kWhite));
    }
}

} // namespace
} // namespace kelvane::test
