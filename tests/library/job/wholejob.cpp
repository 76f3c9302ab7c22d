// One print job through the DLL, in the order in which a host's user makes it, from the model's file to the projector,
// and then everything given back. Each step is checked only as far as the next one needs it: the steps have tests of
// their own.
#include "support/windows/hostarchive.h"
#include "support/windows/picklog.h"
#include "support/windows/viewtest.h"

#include <kelvane/layers.h>
#include <kelvane/records/slicing.h>

namespace kelvane::test {
namespace {

constexpr Float3 kTableTop{2, 1, kPlate + 5}; // the table's underside, seen from below

int litPixels(const Image8& image)
{
    return int(std::ranges::count_if(image.pixels(), [](std::uint8_t p) { return p > 0; }));
}

bool loggedNoError(const HostLog& log)
{
    return std::ranges::none_of(log.lines(), [](const auto& line) { return line.level == LogLevel::Error; });
}

// The scheme's supports are green.
int supportPixels(const Picture& picture)
{
    return int(std::ranges::count_if(picture.pixels, [](Pixel p) { return p.g > p.r + 30 && p.g > p.b + 30; }));
}

class WholeJob : public ViewTest {
protected:
    // Places the block beside the table where the view proposes.
    void placeBeside(iModel* table, iModel* block)
    {
        float proposed[16];
        ASSERT_EQ(view->AutoPositionModel(block, proposed, 2), S_OK);
        ASSERT_EQ(block->setTransform(proposed, FALSE), S_OK);
        float tableBox[6], blockBox[6];
        ASSERT_EQ(table->GetTransformedBounds(tableBox), S_OK);
        ASSERT_EQ(block->GetTransformedBounds(blockBox), S_OK);
        const bool apart = blockBox[3] + 2 <= tableBox[0] + 0.01f || tableBox[3] + 2 <= blockBox[0] + 0.01f ||
                           blockBox[4] + 2 <= tableBox[1] + 0.01f || tableBox[4] + 2 <= blockBox[1] + 0.01f;
        EXPECT_TRUE(apart);
    }
};

TEST_F(WholeJob, GoesFromTheFileToTheProjectorAndGivesEverythingBack)
{
    // Load and place.
    const ComPtr<iModel> desk = addModel(table({-3, -2, kPlate}, {7, 4, kPlate + 5}, 1));
    const ComPtr<iModel> block = addModel(box({0, 0, kPlate}, {3, 3, kPlate + 2}));
    placeBeside(desk.get(), block.get());

    // View and pick.
    PickLog picks;
    view->SetPickCallback(PickLog::callback);
    const Picture first = frame();
    EXPECT_NE(first.at(lens.pixelOf({2, 1, kPlate + 5})), first.at({1, 1})) << "the table is drawn";
    hoverOver({2, 1, kPlate + 5});
    hoverOver({20, -12, kPlate});
    ASSERT_EQ(picks.take().size(), 1u);

    // Search and support: the table's top overhangs.
    const auto [found, areas] = findUnsupported();
    ASSERT_EQ(found, S_OK);
    ASSERT_TRUE(areas);
    EXPECT_EQ(view->ShowUnsupported(areas.get()), S_OK);
    const auto [built, supports] = buildSupports(areas.get());
    ASSERT_EQ(built, S_OK);
    ASSERT_EQ(view->RefreshSupports(), S_OK);
    EXPECT_GT(supportPixels(frame()), 100);

    // Edit: one support more, by hand, where the cursor points at the underside.
    look(Lens::perspective(kFrameSize, kTableTop + Float3{4, -40, -14}, kTableTop));
    drawFrame();
    const POINT underside = hoverOver({4.5f, -0.5f, kPlate + 4});
    std::uint8_t reserved = 1;
    const SupportsParameters parameters = defaultSupportsParameters();
    EXPECT_EQ(view->ManualSupport(&underside, kManualApply, &parameters, &reserved), S_OK);

    // Rings under the table's top, in place of the trees there.
    drawFrame();
    const POINT top = hoverOver({0.5f, 2.5f, kPlate + 4});
    const RingSupportParameters rings = defaultRingParameters(4.5f);
    EXPECT_EQ(view->RingSupports(&top, &rings, nullptr), S_OK);

    // The lattice, then keep the points, search again and have them back.
    const LatticeParameters lattice{.height = 0.4f, .pitch = 2, .width = 0.3f, .margin = 1};
    ASSERT_EQ(view->BasePlateLattice(&lattice), S_OK);
    ASSERT_EQ(view->RefreshSupports(), S_OK);
    const std::string points = savePoints();
    ASSERT_EQ(findUnsupported().code, S_OK);
    HostReadStream stored(points);
    ASSERT_EQ(view->loadSupportPoints(&stored, nullptr, 0, 0), S_OK);
    EXPECT_EQ(savePoints().size(), points.size());

    // Cut.
    HostWriteStream svg;
    EXPECT_EQ(view->ShowSlice(-0.9f, FALSE, &svg), S_OK);
    EXPECT_TRUE(svg.memory.bytes.ends_with("</svg>"));
    EXPECT_EQ(view->ShowSlice(1.01f, FALSE, nullptr), S_FALSE);

    // Slice, compress, save and load the layers, and show one on the projector.
    const auto [sliced, layers] = slice(defaultSlicingParameters(1));
    ASSERT_EQ(sliced, S_OK);
    ASSERT_EQ(layers->kompress(nullptr), S_OK);
    HostArchive archive;
    ASSERT_EQ(layers->save(&archive, 1, 2), S_OK);
    const LayersHeader& header = archive.memory.header;
    const int plateLayer = header.offsetZ - int(header.buildSizeZ * header.densityZ / 2);
    const int tableLayer = plateLayer + int((5 - 0.5f) * 20);
    EXPECT_GT(litPixels(archive.memory.modelLayer(tableLayer)), 0);
    const int legs = 4 * 40 * 40; // pixels of the legs in any layer below the top
    EXPECT_GT(litPixels(archive.memory.modelLayer(plateLayer + 3 * 20)), legs + 400) << "supports beside the legs";

    ComPtr<iLayers> loaded;
    ASSERT_EQ(view->loadLayers(&archive, loaded.put()), S_OK);
    ComPtr<iLayersView> projector;
    ASSERT_EQ(loaded->getView(TRUE, projector.put()), S_OK);
    ASSERT_EQ(projector->previewLayer(tableLayer, 0), S_OK);
    ComPtr<IDirect3DSurface9> surface;
    ASSERT_EQ(projector->getSurface(surface.put()), S_OK);
    const Picture shown = Picture::read(surface.get());
    EXPECT_GT(std::ranges::count_if(shown.pixels, [](Pixel p) { return p.r > 0; }), 0);

    EXPECT_TRUE(loggedNoError(log));
    // Whatever was lent must be given back: the host objects and the fixture check that as they go.
    view->SetPickCallback(nullptr);
}

} // namespace
} // namespace kelvane::test
