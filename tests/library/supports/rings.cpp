/*
 * Tests the support rings that the view builds under a model, judging them by rendered pixels,
 * sliced layers, saved bytes and debug pictures. The fixture places one L-shaped model above the
 * plate, and its helpers draw a frame, hover over a point and ask for a ring there.
 * findUnsupported has to run before the first ring, since the view refuses the request without it.
 * The saved points act as the ring's fingerprint: equal bytes mean an unchanged ring.
 */
#include "support/scratchfolder.h"
#include "support/windows/hostarchive.h"
#include "support/windows/picklog.h"
#include "support/windows/viewtest.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace kelvane::test {
namespace {

// The L's own bottom is at z = 0, so this becomes the height of its underside, and the ring has 2
// mm to fill.
constexpr float kUnderside = kPlate + 2;

// An L of 1 mm, 2 mm above the plate, turned and off the plate's centre.
const Matrix kPlacement = rotation({0, 0, 1}, 25) * Matrix::translation({7, -4, kUnderside});
const Triangles kL = unionOfBoxes({{{-4, -2, 0}, {4, 0, 1}}, {{-4, 0, 0}, {-1, 3, 1}}});
constexpr Float3 kOnTop{-2.5f, 1.5f, 1};       // of the L, in its own frame
// Once placed, z = -1.5 is 0.5 mm above the plate, and y = -2.05 is 0.05 mm before the L's front
// face at y = -2.
constexpr Float3 kFrontWall{2, -2.05f, -1.5f}; // where the ring's wall will stand before the L

const Lens kFromFrontAbove = Lens::perspective(kFrameSize, {4, -30, kPlate + 18}, {6, -3, kPlate + 1});

class RingSupports : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        model = addModel(kL);
        place(model, kPlacement);
        look(kFromFrontAbove);
    }

    // Uses the fixture's parameters as they are at the time of the call, so a test changes them
    // first. The frame comes before the hovering because a view that has drawn none answers a
    // mouse position with S_FALSE.
    HRESULT ringAt(Float3 point, const wchar_t* debugFolder = nullptr)
    {
        drawFrame();
        const POINT position = hoverOver(point);
        return view->RingSupports(&position, &parameters, debugFolder);
    }
    HRESULT ringOnModel(const wchar_t* debugFolder = nullptr)
    {
        return ringAt(transformPoint(kOnTop, kPlacement), debugFolder);
    }

    // Returns the raw bytes, so that rings can be compared exactly. The checks are EXPECT because
    // a failing ASSERT returns no value, which does not compile in a function that returns a
    // string.
    std::string savedPoints()
    {
        ComPtr<iSupportsSet> supports;
        HostWriteStream file;
        std::uint32_t written = 0;
        EXPECT_EQ(view->getSupports(supports.put()), S_OK);
        EXPECT_TRUE(SUCCEEDED(supports->savePoints(&file, kSaveEveryModel, &written)));
        return file.memory.bytes;
    }

    RingSupportParameters parameters = defaultRingParameters();
    ComPtr<iModel> model;
};

// Its centre and area in pixels.
struct Footprint {
    Float2 centre;
    double area = 0;

    // Counts the pixels brighter than 127 and averages their coordinates: lit pixels at (2, 0) and
    // (4, 0) give area 2 and centre (3, 0). Dividing by at least 1 gives an unlit image the centre
    // (0, 0) instead of NaN.
    explicit Footprint(const Image8& image)
    {
        Double2 sum{};
        for (std::int32_t y = 0; y < image.height(); ++y)
            for (std::int32_t x = 0; x < image.width(); ++x)
                if (image.row(y)[x] > 127)
                    sum = sum + Double2{double(x), double(y)}, ++area;
        centre = (sum / std::max(area, 1.0)).as<float>();
    }
};

TEST_F(RingSupports, StandUnderTheModelInTheViewAndInTheLayers)
{
    const POINT nowhere{5, 5};
    // No search for unsupported parts has run yet, so the request is refused although both
    // pointers are valid.
    EXPECT_EQ(view->RingSupports(&nowhere, &parameters, nullptr), kNoSupportsContext);
    ASSERT_EQ(findUnsupported().code, S_OK);

    const Int2 wall = lens.pixelOf(transformPoint(kFrontWall, kPlacement));
    const Pixel before = frame().at(wall);
    EXPECT_EQ(ringAt({-20, 10, kPlate}), S_FALSE) << "nothing under the cursor";
    ASSERT_EQ(ringOnModel(), S_OK);
    const Pixel after = frame().at(wall);
    EXPECT_TRUE(after.g > after.r + 30 && after.g > after.b + 30) << before << " then " << after;

    HostArchive archive;
    const ComPtr<iLayers> layers = slice(defaultSlicingParameters(1)).result;
    ASSERT_TRUE(layers && layers->kompress(nullptr) == S_OK && layers->save(&archive, 0, 0) == S_OK);
    // 20 layers a millimetre: the ring stands alone for the first 2 mm, and the L lies on it for 1 mm.
    std::vector<std::int32_t> lit;
    for (std::int32_t layer = 0; layer < archive.memory.header.layerCount; ++layer)
        if (Footprint(archive.memory.modelLayer(layer)).area > 0)
            lit.push_back(layer);
    ASSERT_FALSE(lit.empty());
    EXPECT_NEAR(double(lit.size()), 60, 2);
    // Layer 20 after the first lit one is 1 mm up, where only the ring stands; layer 50 is 2.5 mm
    // up, inside the L.
    const Footprint ring(archive.memory.modelLayer(lit[0] + 20)), model(archive.memory.modelLayer(lit[0] + 50));
    // 25 square millimetres at 40 pixels a millimetre are 25 * 1600 = 40000 pixels, with 2000
    // allowed either way.
    const double lArea = (8 * 2 + 3 * 3) * 40 * 40;
    EXPECT_NEAR(model.area, lArea, 0.05 * lArea);
    EXPECT_GT(ring.area, model.area);
    // The ring may exceed the L by a band 30 mm long and 0.6 mm wide, which is 28800 pixels. The
    // L's outline is 26 mm long.
    EXPECT_LT(ring.area, model.area + 30 * 0.6 * 1600);
    EXPECT_LT(length(ring.centre - model.centre), 8) << "pixels apart";
}

TEST_F(RingSupports, ReplaceTheModelsRingsAndIgnoreAPickedSupport)
{
    ASSERT_EQ(findUnsupported().code, S_OK);
    ASSERT_EQ(ringOnModel(), S_OK);
    const std::string once = savedPoints();
    // With another camera and projection, equal bytes also show that the ring does not depend on
    // where it was asked from.
    look(Lens::orthographic(kFrameSize, {30, -10, kPlate + 25}, {7, -4, kPlate + 1}, 30));
    ASSERT_EQ(ringOnModel(), S_OK);
    EXPECT_EQ(savedPoints(), once) << "the second ring replaces the first, which was never saved";

    parameters.height = 10;
    PickLog picks;
    view->SetPickCallback(PickLog::callback);
    EXPECT_EQ(ringAt(transformPoint(kFrontWall, kPlacement)), S_FALSE);
    EXPECT_EQ(picks.take().back().kind, kPickedSupport);
    EXPECT_EQ(savedPoints(), once);

    // NaN needs its own case because every ordered comparison with it is false: a check for value
    // <= 0 alone would let it through.
    for (float RingSupportParameters::*field :
         {&RingSupportParameters::stepHeight, &RingSupportParameters::wallSegmentLength})
        for (const float value : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
            RingSupportParameters bad = parameters;
            bad.*field = value;
            // ringOnModel reads the fixture's parameters, so the bad set goes there for one call
            // while the good one waits in bad. Swapping back keeps the cases independent.
            std::swap(bad, parameters);
            EXPECT_EQ(ringOnModel(), E_INVALIDARG);
            std::swap(bad, parameters);
        }
    EXPECT_EQ(savedPoints(), once);
}

TEST_F(RingSupports, AreSavedOnTheModelAndFollowItWhenLoaded)
{
    ASSERT_EQ(findUnsupported().code, S_OK);
    ASSERT_EQ(ringOnModel(), S_OK);
    const std::string saved = savedPoints();

    std::uint32_t header[6];
    ASSERT_GT(saved.size(), sizeof header);
    std::memcpy(header, saved.data(), sizeof header);
    ASSERT_EQ(header[5], 1u) << "one ring";
    // Where the ring's record starts: after 24 bytes of header, the two counted tables and 36 more
    // bytes. With both counts 0 that is byte 60; the id and point count follow, then the points
    // from byte 68.
    const std::size_t rings = 24 + 56 * std::size_t(header[3]) + 32 * std::size_t(header[4]) + 36;
    std::uint32_t ring[2];
    std::memcpy(ring, saved.data() + rings, sizeof ring);
    EXPECT_EQ(ring[0], 1u) << "the model's id";
    ASSERT_GT(ring[1], 4u);
    // Has to hold before the loop, which trusts the count in the file and would otherwise read
    // past the end of the string.
    ASSERT_EQ(saved.size(), rings + 8 + 16 * std::size_t(ring[1]));
    std::uint32_t slanted = 0;
    // In the L's own frame: on its underside, along its outline, with the smooth normals of its rim.
    for (std::uint32_t i = 0; i < ring[1]; ++i) {
        VertexPositionNormal point;
        std::memcpy(&point, saved.data() + rings + 8 + 16 * i, sizeof point);
        EXPECT_NEAR(point.position.z, 0, 0.05f);
        EXPECT_TRUE(point.position.x > -4.1f && point.position.x < 4.1f && point.position.y > -2.1f &&
                    point.position.y < 3.1f);
        EXPECT_NEAR(length(unpackNormal(point.normal)), 1, 0.01f);
        EXPECT_GT(std::abs(unpackNormal(point.normal).z), 0.4f);
        slanted += length(unpackNormal(point.normal).xy()) > 0.2f;
    }

    EXPECT_GT(slanted, 0u);

    const Matrix moved = rotation({0, 0, 1}, -140) * Matrix::translation({-6, 3, kUnderside + 1});
    place(model, moved);
    ASSERT_EQ(findUnsupported().code, S_OK);
    HostReadStream file(saved);
    ASSERT_EQ(view->loadSupportPoints(&file, nullptr, 0, 0), S_OK);
    // The points are kept in the L's own frame, so turning and lifting the model must not change a
    // byte.
    EXPECT_EQ(savedPoints(), saved);
    look(Lens::perspective(kFrameSize, {-4, -25, kPlate + 18}, {-6, 3, kPlate + 1}));
    // Turned, the wall under the short arm's end faces the camera.
    const Pixel wall = frame().at(lens.pixelOf(transformPoint({-2.5f, 3.05f, -1.5f}, moved)));
    EXPECT_TRUE(wall.g > wall.r + 30 && wall.g > wall.b + 30) << wall;
}

TEST_F(RingSupports, ADebugFolderGivenLaterGetsEveryPicture)
{
    ASSERT_EQ(findUnsupported().code, S_OK);
    ASSERT_EQ(ringOnModel(), S_OK);
    const ScratchFolder scratch;
    // The test creates neither of these two levels, so the call has to. The ring already stands
    // with the same parameters, and the pictures are expected all the same.
    const std::filesystem::path folder = std::filesystem::path(scratch.path()) / "rings" / "debug";
    ASSERT_EQ(ringOnModel(folder.c_str()), S_OK);

    std::ifstream dds(folder / "normals_gpu.dds", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(dds), {}};
    ASSERT_GE(bytes.size(), 128u);
    std::uint32_t header[32];
    std::memcpy(header, bytes.data(), sizeof header);
    EXPECT_EQ(bytes.substr(0, 4), "DDS ");
    // The magic and header take 128 bytes, and words 3 and 4 are height and width. At 4 bytes a
    // pixel, 100 by 50 pixels would give 20128 bytes.
    EXPECT_EQ(bytes.size(), 128 + 4 * std::size_t(header[3]) * header[4]);
    EXPECT_EQ(header[20], 0x80000u) << "signed normals";
    for (const char* name : {"heights_gpu.png", "heights_cpu.png", "normals_gpu.png"})
        EXPECT_GT(std::filesystem::file_size(folder / name), 100u) << name;

    // A path below a regular file cannot become a folder, so the call has to fail and log it.
    const std::filesystem::path blocked = folder / "heights_cpu.png" / "debug";
    EXPECT_TRUE(FAILED(ringOnModel(blocked.c_str())));
    EXPECT_TRUE(log.hasFailure("RingSupports"));
}

} // namespace
} // namespace kelvane::test
