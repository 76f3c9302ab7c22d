#include "kvnative/slicing/layers.h"

#include "layersdevice.h"
#include "support/windows/hostarchive.h"

namespace kelvane::test {
namespace {

class Layers : public LayersDeviceTest {
protected:
    void create(std::unique_ptr<CSlicerImpl> slicer)
    {
        ASSERT_EQ(win::createInstance(layers), S_OK);
        ASSERT_EQ(layers->create(device(), std::move(slicer)), S_OK);
        preview = viewOf(*layers, FALSE);
        projector = viewOf(*layers, TRUE);
    }

    HostArchive archive;
    ComPtr<win::CLayers> layers;
    ComPtr<iLayersView> preview;
    ComPtr<iLayersView> projector;
};

TEST_F(Layers, TexturesShowWhatTheArchiveHolds)
{
    create(sliceSolid(joined(smallTetrahedron(), box({1, 1, 1}, {2.5f, 2, 2}))));
    ASSERT_EQ(projector->previewLayer(27, 0), S_OK);
    const Picture onDemand = readBack(*projector);

    EXPECT_NE(layers->getSlicerHandle(), 0u);
    ASSERT_EQ(layers->kompress(nullptr), S_OK);
    EXPECT_EQ(layers->getSlicerHandle(), 0u);
    ASSERT_EQ(layers->save(&archive, 0x1122334455667788, 9), S_OK);
    EXPECT_EQ(archive.hostValues, (std::pair<std::uint64_t, std::uint64_t>(0x1122334455667788, 9)));
    EXPECT_TRUE(onDemand == placed(archive.memory.modelLayer(27), archive.memory.header));
    // Half a turn from the model, about the centre of the print area.
    EXPECT_EQ(onDemand.at({160 - 70, 100 - 60}), (Pixel{255, 255, 255, 255}));

    ASSERT_EQ(win::createInstance(layers), S_OK);
    ASSERT_EQ(layers->load(device(), &archive), S_OK);
    for (const BOOL isProjector : {FALSE, TRUE}) {
        const ComPtr<iLayersView> view = viewOf(*layers, isProjector);
        for (const int layer : {27, 24, 0}) {
            ASSERT_EQ(view->previewLayer(layer, 0), S_OK);
            EXPECT_TRUE(readBack(*view) == placed(archive.memory.modelLayer(layer), archive.memory.header)) << layer;
        }
    }

    archive.memory.header.offsetX = 5000;
    ASSERT_EQ(win::createInstance(layers), S_OK);
    ASSERT_EQ(layers->load(device(), &archive), S_OK);
    projector = viewOf(*layers, TRUE);
    ASSERT_EQ(projector->previewLayer(27, 0), S_OK);
    EXPECT_TRUE(readBack(*projector) == placed({}, {})) << "a job beside the plate is black";
}

TEST_F(Layers, EachViewAndModeHasItsOwnPicture)
{
    auto slicer = sliceSolid(smallTetrahedron());
    addSupport(*slicer, {{0, 88, 0}, {6, 94, 26}}, {{2, 90, 25}, {4, 92, 27}});
    create(std::move(slicer));
    constexpr Int2 kStem = {160, 188}, kTip = {162, 190}, kModel = {205, 140};

    ASSERT_EQ(preview->previewLayer(25, 0), S_OK);
    EXPECT_EQ(readBack(*preview).at(kStem), (Pixel{128, 255, 128, 255}));
    EXPECT_EQ(readBack(*preview).at(kTip), (Pixel{255, 128, 128, 255}));
    EXPECT_EQ(preview->previewLayer(25, 1), E_INVALIDARG);

    const ProjectorGradientParams tint = {0xFF102030};
    ASSERT_EQ(layers->setProjectorGradients(&tint), S_OK);
    ASSERT_EQ(projector->previewLayer(25, 0), S_OK);
    EXPECT_EQ(readBack(*projector).at(kModel), (Pixel{0x30, 0x20, 0x10, 255}));

    ASSERT_EQ(projector->previewLayer(25, 1), S_OK);
    const Picture tips = readBack(*projector);
    EXPECT_EQ(tips.at(kTip), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(tips.at(kModel), Pixel{});
    EXPECT_EQ(projector->previewLayer(30, 1), S_FALSE);
    EXPECT_TRUE(readBack(*projector) == tips);

    // A new texture starts as the last picture was, also when the layer now shown has no tips to draw.
    ASSERT_EQ(projector->setFrontBufferAvailable(FALSE), S_OK);
    EXPECT_EQ(projector->setFrontBufferAvailable(TRUE), S_FALSE);
    EXPECT_TRUE(readBack(*projector) == tips);
}

TEST_F(Layers, TheShownLayerReturnsWithTheFrontBuffer)
{
    create(sliceSolid(smallTetrahedron()));
    EXPECT_EQ(projector->previewLayer(-1, 0), kBounds) << "also when nothing has been shown yet";
    ASSERT_EQ(projector->previewLayer(25, 0), S_OK);
    const Picture shown = readBack(*projector);

    ASSERT_EQ(projector->setFrontBufferAvailable(FALSE), S_OK);
    auto* surface = reinterpret_cast<IDirect3DSurface9*>(&archive);
    EXPECT_EQ(projector->getSurface(&surface), E_POINTER);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(projector->previewLayer(25, 0), S_OK) << "is not drawn again";
    EXPECT_EQ(projector->previewLayer(30, 0), D3DERR_INVALIDCALL);

    layers.reset();
    ASSERT_EQ(projector->setFrontBufferAvailable(TRUE), S_OK);
    EXPECT_TRUE(readBack(*projector) == shown);
}

TEST_F(Layers, OnlyTheArchiveLearnsOfAVolumeMode)
{
    create(sliceSolid(smallTetrahedron(), defaultSlicingParameters(0x28)));
    LayersHeader info;
    ASSERT_EQ(layers->getInfo(&info), S_OK);
    EXPECT_EQ(info.downsampleMode, 8u);
    EXPECT_EQ(layers->save(&archive, 0, 0), kBounds);
    EXPECT_EQ(archive.memory.header.downsampleMode, 0x28u);

    for (const HRESULT result : {layers->getInfo(nullptr), layers->getView(TRUE, nullptr), layers->save(nullptr, 0, 0),
                                 layers->setProjectorGradients(nullptr), preview->getSurface(nullptr)})
        EXPECT_EQ(result, E_POINTER);
}

} // namespace
} // namespace kelvane::test
