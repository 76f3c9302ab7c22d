/*
 * Checks how configuration XML becomes colours and geometry, from single colour texts through a
 * whole scheme to the environment of a TheApp. The Colors fixture parses literals through loadXml
 * and fills a ColorScheme, while the tests at the end cover streams that misstate their size and
 * the preview size derived from the projector. Most expected values differ from one another so
 * that a value stored in the wrong field is noticed.
 */
#include "kvcore/api/loadxml.h"
#include "kvcore/api/theapp.h"
#include "kvcore/config/colortext.h"
#include "kvcore/config/schemeparser.h"
#include "support/coretest.h"
#include "support/memorystream.h"

namespace kelvane::test {
namespace {

class Colors : public CoreTest {
protected:
    // The returned node is only a handle into the document member, so it is good only while that
    // document keeps its content. A local document would leave it dangling.
    pugi::xml_node parse(const char* xml)
    {
        MemoryStream stream(xml);
        EXPECT_EQ(loadXml(stream, document), kOk);
        return document.document_element();
    }

    pugi::xml_document document;
    ColorScheme scheme;
};

TEST_F(Colors, TextsBecomePremultipliedArgb)
{
    // Three or four digits are doubled and a missing alpha means opaque. Alpha comes first and
    // scales the other channels: in #80FF8000, 0xFF becomes 0x80 and 0x80 becomes 0x40. The texts
    // that give 0 here do so without a log line.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"#F80", 0xFFFF8800},
        {"#ff80", 0xFFFF8800},
        {"#8F00", 0x88880000},
        {"  #123456", 0xFF123456},
        {"#80FF8000", 0x80804000},
        {"#80123456", 0x80091A2B},
        {"#FF123456", 0xFF123456},
        {"#00FFFFFF", 0},
        {"", 0},
        {"0", 0},
        {"NONE", 0},
        {"Transparent", 0},
        {"#", 0},
        {"#xyz", 0},
    };
    for (const auto& [text, color] : cases)
        EXPECT_EQ(parseColor(text), color) << text;
    // Here alpha comes last and the channels are not multiplied by it.
    EXPECT_EQ(parseColorFloat("#FF000080"), (std::array{1.0f, 0.0f, 0.0f, 128 / 255.0f}));
    EXPECT_EQ(parseColorFloat(" #0033FF"), (std::array{0.0f, 0.2f, 1.0f, 1.0f}));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Colors, MalformedTextsAreLoggedAndTransparent)
{
    // The results are combined with OR, so the sum is zero only if each one is zero.
    EXPECT_EQ(parseColor("#12345") | parseColor("red") | parseColor("#123456789ABC"), 0u);
    // The float parser takes neither "none" nor three digits, although parseColor accepts both.
    // The logged text lacks the leading #.
    EXPECT_EQ(parseColorFloat("none"), (std::array<float, 4>{}));
    EXPECT_EQ(parseColorFloat("#F80"), (std::array<float, 4>{}));
    for (const std::string text : {"12345", "red", "123456789ABC", "none", "F80"})
        EXPECT_EQ(log.count("Malformed color value: \"" + text + '"'), 1) << text;
}

TEST_F(Colors, EveryElementFillsItsOwnFields)
{
    // State names are case-sensitive: the element with state "Hover" must neither overwrite the
    // hover colours nor be logged.
    loadColorScheme(scheme, parse(R"(<any>
        <basePlatform><colors emissive="#000001" diffuse="#000002" specular="#000003" specularPower="2.5"/></basePlatform>
        <model><colors diffuse="#000004"/></model>
        <model state="hover"><colors diffuse="#000005"/></model>
        <model state="selected"><colors diffuse="#000006"/></model>
        <model state="Hover"><colors diffuse="#FFF"/></model>
        <supports bottomView="2">
            <colors diffuse="#000007"/><tipsOnly diffuse="#000008" degAngle="30"/>
            <preview diffuse="#000009"/><fail diffuse="#00000A"/>
        </supports>
        <buildAreaBounds color="#102030"/>
        <crossSection edge="#110000" surface="#120000"/><supportsSection edge="#130000" surface="#140000"/>
        <selectedModelBounds color="#150000"/><oobModelHighlite color="#160000"/>
        <coordinateGrid>
            <texture size="64" major="456" minor="100" a="0"/>
            <walls color="#170000"/><floor colorTop="#180000" colorBottom="#190000"/>
        </coordinateGrid>
        <sideLabels colorTop="#1A0000" colorBottom="#1B0000"/><heightLabels color="#1C0000"/>
    </any>)"));

    // Material colours keep their ARGB order, while the later plain colours have red and blue
    // swapped, so #102030 becomes 0xFF302010. The major grid value 456 is cut to a byte, 456 - 256
    // = 200, and the closing 0.5 matches the sine of the 30 degrees in degAngle.
    const ColorScheme expected = {{0xFF000001, 0xFF000002, 0xFF000003, 2.5f},
                                  {0, 0xFF000004},
                                  {0, 0xFF000005},
                                  {0, 0xFF000006},
                                  {0, 0xFF000007},
                                  {0, 0xFF000008},
                                  {0, 0xFF000009},
                                  {0, 0xFF00000A},
                                  0xFF302010,
                                  0xFF000011,
                                  0xFF000012,
                                  0xFF000013,
                                  0xFF000014,
                                  0xFF000015,
                                  0xFF000016,
                                  2,
                                  64,
                                  200,
                                  100,
                                  0,
                                  0xFF000017,
                                  0xFF000018,
                                  0xFF000019,
                                  0xFF00001A,
                                  0xFF00001B,
                                  0xFF00001C,
                                  0.5f};
    EXPECT_EQ(scheme, expected);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Colors, InvalidGridValuesAreReplaced)
{
    loadColorScheme(
        scheme, parse(R"(<a><coordinateGrid><texture size="1000" major="10" minor="20" a="3"/></coordinateGrid></a>)"));
    // The size 1000 drops to 512, the power of two below it. A major value not above the minor one
    // replaces both with 255 and 127, and an a of 3 becomes 8, though the test above keeps 0.
    EXPECT_EQ(std::tuple(scheme.gridTextureSize, scheme.gridMajor, scheme.gridMinor, scheme.gridA),
              std::tuple(512, 255, 127, 8));
    EXPECT_TRUE(log.contains("texture/@size must be a power of 2"));
    EXPECT_TRUE(log.contains("texture/@major must be > texture/@minor"));
}

TEST_F(Colors, UpdatesApplyOverTheConfigurationAndNotOverEachOther)
{
    TheApp app;
    ASSERT_EQ(app.init(parse(R"(<viewConfig><colorScheme>
                           <model><colors emissive="#111" diffuse="#222"/></model><crossSection edge="#333" surface="#444"/>
                       </colorScheme></viewConfig>)"),
                       {1920, 1080}, false),
              kOk);
    // The reference follows every later update, while the copy below keeps the configured state
    // for comparison.
    const ColorScheme& colors = app.environment().colors;
    const ColorScheme configured = colors;

    app.updateColors(parse(R"(<a><model><colors diffuse="#555"/></model></a>)"));
    // The update names only diffuse, so emissive stays as configured.
    EXPECT_EQ(colors.model, (Material{0xFF111111, 0xFF555555}));

    app.updateColors(parse(R"(<a><crossSection edge="#666"/></a>)"));
    // Each update starts from the configuration, so the model colour of the previous one is gone.
    EXPECT_EQ(colors.model, configured.model);
    EXPECT_EQ(colors.crossSectionEdge, 0xFF666666);
    // A crossSection element sets both of its colours, so leaving out surface clears it, unlike a
    // missing attribute of a model's colors.
    EXPECT_EQ(colors.crossSectionSurface, 0u);

    // An empty node carries no changes and so brings back the configuration.
    app.updateColors({});
    EXPECT_EQ(colors, configured);
}

// Under the sanitizers this also shows that each buffer is freed exactly once.
TEST(LoadXml, BadStreamsAreRefused)
{
    // Reads come from the real text while getSize reports whatever the case claims, so the two can
    // disagree.
    struct Claiming final : iStreamForRead {
        Claiming(const char* text, std::uint64_t size) : memory(text), claimed(size) {}
        Status getSize(std::uint64_t& size) override { return size = claimed, kOk; }
        Status Read(void* to, std::uint32_t size, std::uint32_t& read) override { return memory.Read(to, size, read); }
        Status Rewind() override { return memory.Rewind(); }
        MemoryStream memory;
        std::uint64_t claimed;
    };
    // The third case claims one byte more than the text has. The last exceeds 32 bits by 4, the
    // true length, so cutting the size to 32 bits would make it look valid.
    std::pair<Claiming, Status> cases[] = {
        {{"", 0}, kMalformedXml},
        {{"<a><b></a>", 10}, kMalformedXml},
        {{"<a/>", 5}, kEndOfFile},
        {{"<a/>", 0x1'0000'0004}, kInvalidArg},
    };
    pugi::xml_document document;
    for (auto& [stream, expected] : cases)
        EXPECT_EQ(loadXml(stream, document), expected) << stream.claimed;
}

TEST(Projector, PreviewKeepsItsShapeWithinFullHd)
{
    // Sizes beyond 1920 x 1080 shrink by one factor for both sides, then the whole part is raised
    // to a multiple of 4. For 2000 x 1081 the factor 0.96 gives 1037.76, hence 1037 and then 1040;
    // 3840 x 1001 gives 500.5, and 500 stays.
    const std::pair<Int2, Int2> cases[] = {
        {{1280, 720}, {1280, 720}},   {{1366, 768}, {1368, 768}},  {{7680, 4320}, {1920, 1080}},
        {{3840, 2400}, {1728, 1080}}, {{2560, 1080}, {1920, 812}}, {{1440, 2560}, {608, 1080}},
        {{2000, 1081}, {1920, 1040}}, {{3840, 1001}, {1920, 500}},
    };
    for (const auto& [projector, preview] : cases) {
        TheApp app;
        ASSERT_EQ(app.init({}, projector, false), kOk);
        const PrinterGeometry& geometry = app.environment().geometry;
        EXPECT_EQ((Int2{geometry.previewWidth, geometry.previewHeight}), preview) << projector.x;
    }
    // Each size lies one pixel outside the limits, 1280 x 720 and 7680 x 4320, which are
    // themselves accepted above.
    for (const Int2 projector : {Int2{1279, 720}, {1280, 719}, {7681, 4320}, {7680, 4321}})
        EXPECT_EQ(TheApp().init({}, projector, false), kInvalidArg);
}

} // namespace
} // namespace kelvane::test
