/*
 * Loads STL and raw meshes from memory and checks the geometry, the measured values, the status
 * codes and the log. The fixture's helpers wrap bytes in a stream and leave the outcome in mesh
 * and info, which the next load overwrites; whatever a test wants to compare across loads it must
 * copy first. Bad input is built by damaging a good file in one place, so that each case has a
 * single reason to fail. Failing streams and a failing GPU buffer factory show that errors from
 * outside come back to the caller unchanged.
 */
#include "kvcore/api/theapp.h"
#include "kvcore/mesh/gpubuffer.h"
#include "kvcore/mesh/load.h"
#include "kvcore/mesh/queries.h"
#include "kvcore/mesh/rawmesh.h"
#include "support/coretest.h"
#include "support/memorystream.h"
#include "support/shapes.h"

#include <gmock/gmock.h>

#include <bit>

namespace kelvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

class Loading : public CoreTest {
protected:
    // Takes the stream by value, so that each load reads a copy and the caller's stream keeps its
    // position and its count of calls. The mesh is made anew, so that nothing of an earlier load
    // can pass for a result of this one.
    Status loadFrom(MemoryStream stream, MeshFormat format, LoadOptions options = {})
    {
        mesh = std::make_unique<ModelMesh>();
        return load(*mesh, stream, format, options, info);
    }
    // Repair is off unless a test passes options of its own, even empty ones: {} stands for the
    // defaults, which do repair.
    Status loadStl(const std::string& bytes, LoadOptions options = {.repair = false})
    {
        return loadFrom(MemoryStream(bytes), MeshFormat::Stl, options);
    }
    Status loadRaw(const std::string& bytes) { return loadFrom(MemoryStream(bytes), MeshFormat::Raw); }

    std::unique_ptr<ModelMesh> mesh;
    LoadInfo info;
};

using StlLoading = Loading;
using RawMesh = Loading;

const Triangles kBox = box({-1, 2, 3}, {4, 6, 5});

// One facet whose first corner is free text. The CR LF line ends and the empty line before
// endfacet are part of what the reader has to cope with.
std::string textWithFirstVertex(const std::string& numbers)
{
    return "solid one\r\nfacet normal 0 0 1\r\nouter loop\r\nvertex " + numbers +
           "\r\nvertex 1 0 0\r\nvertex 0 1 0\r\nendloop\r\n\r\nendfacet\r\nendsolid one";
}

// The part must occur in the text: otherwise find gives npos and replace throws std::out_of_range,
// so a misspelt case cannot pass unnoticed.
std::string replaced(std::string text, std::string_view part, std::string_view replacement)
{
    return text.replace(text.find(part), part.size(), replacement);
}

// Each value takes the size of its own type. An int literal makes four bytes, hence the explicit
// std::uint16_t where an STL record ends in two.
template <class... Values>
std::string bytesOf(const Values&... values)
{
    std::string bytes;
    appendBytes(bytes, values...);
    return bytes;
}

std::string rawBytes(const TriangleMesh& mesh)
{
    MemoryStream stream;
    EXPECT_EQ(saveRawBinary(mesh, stream), kOk);
    return stream.bytes;
}

TEST_F(StlLoading, MirrorsYAndKeepsTheTriangleFacingUp)
{
    const std::string binary = std::string(80, ' ') + bytesOf(1, Float3{0, 0, 1}, Float3{0, 0, 0}, Float3{1, 0, 0},
                                                              Float3{0, 1, 0}, std::uint16_t(0));
    for (const std::string& file : {binary, textWithFirstVertex("0 0 0")}) {
        ASSERT_EQ(loadStl(file), kOk);
        // Mirroring y alone would turn the triangle over, so the last two corners also change
        // places; (0, -1, 0) x (1, 0, 0) is (0, 0, 1) again.
        EXPECT_THAT(trianglesOf(*mesh), ElementsAre(Triangle{{{0, 0, 0}, {0, -1, 0}, {1, 0, 0}}}));
        EXPECT_EQ(mesh->vertices[0].normal, 0x3FE7FDFFu);
    }
}

TEST_F(StlLoading, BothFormatsGiveTheSameMeasuredSolid)
{
    const Triangles ball = sphere({1, -2, 3}, 5, 4500); // more than one batch of records
    ASSERT_EQ(loadStl(textStl(ball), {}), kOk);
    // Kept as bytes, since the next load replaces the mesh.
    const std::string fromText = rawBytes(*mesh);
    // A header that begins with "solid" must not make the loader take the file for text.
    ASSERT_EQ(loadStl(binaryStl(ball, "solid, although it is binary"), {}), kOk);

    EXPECT_TRUE(rawBytes(*mesh) == fromText);
    EXPECT_EQ(mesh->triangleCount(), ball.size());
    EXPECT_NEAR(enclosedVolume(trianglesOf(*mesh)), enclosedVolume(ball), 1e-6);
    // The ball's centre is still at y = -2: the helpers that write STL mirror y too, and the
    // loader undoes it.
    EXPECT_EQ(mesh->bounds, (Box{{-4, -7, -2}, {6, 3, 8}}));
    EXPECT_LT(length(mesh->centerOfMass - Float3{1, -2, 3}), 1e-4f);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(StlLoading, CenterOfMassWeighsTrianglesByArea)
{
    // Surfaces of 6 and 24.
    ASSERT_EQ(loadStl(binaryStl(joined(box({0, 0, 0}, {1, 1, 1}), box({10, 0, 0}, {12, 2, 2})))), kOk);
    // (6 * 0.5 + 24 * 11) / 30 = 8.9 along x, and (6 * 0.5 + 24 * 1) / 30 = 0.9 along the others.
    EXPECT_LT(length(mesh->centerOfMass - Float3{8.9f, 0.9f, 0.9f}), 1e-5f);
}

TEST_F(StlLoading, HullPointsStandForTheMeshInEveryDirection)
{
    ASSERT_EQ(loadStl(binaryStl(kBox)), kOk);
    EXPECT_EQ(mesh->hullPoints.size(), 8u);

    // The inner sphere lies wholly inside the outer one, so none of its points, at distance 4, may
    // be among the hull points.
    const Triangles nested = joined(sphere({}, 4, 1500), sphere({}, 8, 1500));
    ASSERT_EQ(loadStl(binaryStl(nested)), kOk);
    for (const Float3 point : mesh->hullPoints)
        ASSERT_NEAR(length(point), 8, 1e-4);
    const Matrix tilt = rotation({1, 2, 3}, 40);
    EXPECT_EQ(transformedBounds(*mesh, tilt), modelMesh(transformed(nested, tilt))->bounds);
}

TEST_F(StlLoading, ReadsEveryFormOfNumber)
{
    // Bit for bit, since y is mirrored and the sign of a zero tells positions apart.
    const std::pair<const char*, Float3> cases[] = {{"1e2 -2.5 .5", {100, 2.5f, 0.5f}},
                                                    {"\t+3.  +1.5E+1\t-4e-1 x", {3, -15, -0.4f}},
                                                    {"1e-60 1e-999 7", {0, -0.0f, 7}},
                                                    {"-1e-60 -1e-999 -0", {-0.0f, 0, -0.0f}}};
    using Bits = std::array<std::uint32_t, 3>;
    // 1e-999 is too small even for a double and reads as 0, which the mirrored y turns into -0.
    // 1e-60 only falls below the range of a float and keeps its sign. Text after the third number,
    // like the x, is ignored.
    for (const auto& [numbers, expected] : cases) {
        ASSERT_EQ(loadStl(textWithFirstVertex(numbers)), kOk) << numbers;
        EXPECT_EQ(std::bit_cast<Bits>(mesh->triangle(0)[0]), std::bit_cast<Bits>(expected)) << numbers;
    }
}

TEST_F(StlLoading, BelievesOnlyTheUnitOfAKnownExporter)
{
    // The exporter's name and the unit are both needed, in either case of letters. The last header
    // is given its length of 16, as a plain literal would end at the zero byte; the loader itself
    // does stop there and finds no unit.
    const std::pair<std::string, LengthUnit> cases[] = {{"by NetFabb, units=inch", LengthUnit::Inches},
                                                        {"UNITS=MM netfabb", LengthUnit::Millimetres},
                                                        {"UNITS=MM", LengthUnit::Unknown},
                                                        {std::string("netfabb\0UNITS=MM", 16), LengthUnit::Unknown}};
    for (const auto& [header, unit] : cases) {
        ASSERT_EQ(loadStl(binaryStl(kBox, header)), kOk);
        EXPECT_EQ(info.unit, unit) << header;
    }
    // In a text file the same words give no unit. The file also loads without "solid" as its first
    // word.
    ASSERT_EQ(loadStl("netfabb UNITS=MM " + textStl(kBox)), kOk);
    EXPECT_EQ(info.unit, LengthUnit::Unknown);
}

TEST_F(StlLoading, RefusesBadFiles)
{
    const std::string good = textWithFirstVertex("0 0 0");
    const struct {
        const char* what;
        std::string bytes;
        Status code;
    } cases[] = {
        {"header only", binaryStl({}), kTruncatedInput},
        {"binary cut short", binaryStl(kBox).substr(0, 300), kTruncatedInput},
        {"no end", replaced(good, "endsolid one", ""), kTruncatedInput},
        {"no facet", replaced(good, "facet normal", "Facet normal"), kMalformedStl},
        {"no loop", replaced(good, "outer loop", "outer"), kMalformedStl},
        {"four corners", replaced(good, "endloop", "vertex 1 1 1"), kMalformedStl},
        {"two numbers", textWithFirstVertex("1 2"), kMalformedStl},
        {"decimal commas", textWithFirstVertex("1,5 2,5 3,5"), kMalformedStl},
        {"not a number", textWithFirstVertex("nan 0 0"), kInvalidMesh},
        {"too large for a float", textWithFirstVertex("0 1e39 0"), kInvalidMesh},
        {"infinite", binaryStl({{{{0, 0, 0}, {1, 0, 0}, {0, 0, INFINITY}}}}), kInvalidMesh},
        {"no triangle", textStl({}), kInvalidMesh},
        {"all dropped", binaryStl({{{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}}}), kInvalidMesh},
    };
    // These cases run with the default options, which drop a triangle that has two equal corners;
    // in the last case nothing is left after that. The file cut short keeps 300 of 84 + 12 * 50 =
    // 684 bytes, which ends inside its fifth record.
    for (const auto& [what, bytes, code] : cases) {
        log.clear();
        EXPECT_EQ(loadStl(bytes, {}), code) << what;
        EXPECT_TRUE(log.hasFailure("load")) << what;
    }
    EXPECT_EQ(loadFrom(MemoryStream(good), MeshFormat(3)), kUnknownMeshFormat);
}

TEST_F(StlLoading, MeshWithoutAreaHasZeroNormalsAndAFiniteCenter)
{
    // Three different corners on one line: the area is 0, so a mean weighted by area would divide
    // 0 by 0. The expected centre is the middle of the bounds, x = (0 + 4) / 2 = 2, not the mean
    // of the corners, 5 / 3.
    ASSERT_EQ(loadStl(binaryStl({{{{0, 1, 2}, {1, 1, 2}, {4, 1, 2}}}})), kOk);
    EXPECT_EQ(mesh->vertices[0].normal, 0x1FF7FDFFu);
    EXPECT_EQ(mesh->centerOfMass, (Float3{2, 1, 2}));
}

TEST_F(StlLoading, BringsAbsurdCoordinatesIntoRange)
{
    const struct {
        Box before, after;
        double scale;
        std::string fix;
    } cases[] = {
        {{{-300, 0, 0}, {500, 1, 1}}, {{-300, 0, 0}, {500, 1, 1}}, 1, ""},
        {{{-4000, 0, 0}, {4000, 10, 10}}, {{-400, 0, 0}, {400, 1, 1}}, 0.1, "scaling by 0.1"},
        {{{0, 0, 0}, {100, 100, 8100}}, {{0, 0, 0}, {1, 1, 81}}, 0.01, "scaling by 0.01"},
        {{{900, -1, -1}, {1000, 1, 1}}, {{-50, -1, -1}, {50, 1, 1}}, 1, "translating by { -950, 0, 0 }"},
        {{{0, 0, 0}, {20, 6000, 20}},
         {{-1, -300, -1}, {1, 300, 1}},
         0.1,
         "scaling by 0.1, and translating by { -1, -300, -1 }"},
    };
    // A size of 800 may stay; beyond it a power of ten brings the mesh down: 8000 takes 0.1, but
    // 8100 takes 0.01, as 810 would still be too much. A box that then lies too far out is centred
    // on the origin in all axes, so the last translation is in scaled units, -300 and not -3000.
    for (const auto& [before, after, scale, fix] : cases) {
        log.clear();
        ASSERT_EQ(loadStl(binaryStl(box(before.min, before.max))), kOk);
        // Only the scale is reported here; for a mesh that was merely moved it stays 1.
        EXPECT_EQ(info.scale, scale);
        EXPECT_EQ(mesh->bounds, after) << fix;
        EXPECT_EQ(transformedBounds(*mesh, {}), after) << fix;
        EXPECT_EQ(log.lines().empty() ? "" : log.lines()[0].text,
                  fix.empty() ? "" : "The mesh coordinates were out of bounds. Automatically fixed, " + fix);
    }

    // The size, 6e38, is more than a float can hold, so a difference taken in floats would be
    // infinite. Scaled by 1e-36, the corners come to 300.
    ASSERT_EQ(loadStl(binaryStl(box(Float3::all(-3e38f), Float3::all(3e38f)))), kOk);
    EXPECT_NEAR(mesh->bounds.max.x, 300, 0.01);

    // Its size over 800 is 10 as a float, so one power of ten is enough.
    ASSERT_EQ(loadStl(binaryStl(box({0, 0, 0}, {8000.0005f, 1, 1}))), kOk);
    EXPECT_EQ(info.scale, 0.1);
}

TEST_F(StlLoading, ZeroOfEitherSignIsAPositionOfItsOwn)
{
    Triangles solid = box({0, 0, 0}, {1, 1, 1});
    // Only the first triangle that touches the origin gets the negative zero. The others keep the
    // positive one, so this corner counts twice: 9 points instead of 8.
    for (Triangle& triangle : solid) {
        if (const auto corner = std::find(triangle.begin(), triangle.end(), Float3{}); corner != triangle.end()) {
            corner->y = -0.0f;
            break;
        }
    }
    ASSERT_EQ(loadStl(binaryStl(solid), {.smooth = true, .repair = false}), kOk);
    EXPECT_EQ(mesh->vertices.size(), 9u);
    EXPECT_EQ(mesh->hullPoints.size(), 9u);

    ASSERT_EQ(loadStl(binaryStl(solid), {}), kOk);
    // The changed triangle has two edges at that corner, and each is unmatched from both of its
    // sides: 2 * 2 = 4.
    EXPECT_TRUE(log.contains("Mesh repair: found 4 disconnected edges."));
    EXPECT_TRUE(isClosed(trianglesOf(*mesh)));
}

TEST_F(StlLoading, SmoothMeshSharesVerticesAndAveragesNormals)
{
    const Triangles ball = sphere({}, 10, 500);
    // The first triangle of the ball turned over, and one with two equal corners. A smooth mesh
    // drops both, even with repair off.
    const Triangles junk = {{ball[0][0], ball[0][2], ball[0][1]}, {ball[0][0], ball[0][0], ball[0][1]}};
    ASSERT_EQ(loadStl(binaryStl(joined(ball, junk)), {.smooth = true, .repair = false}), kOk);

    EXPECT_THAT(trianglesOf(*mesh), UnorderedElementsAreArray(ball));
    // Euler's formula for a closed surface: V - E + F = 2 with E = 3F / 2 gives V = F / 2 + 2. A
    // vertex left unshared would add to it.
    EXPECT_EQ(mesh->vertices.size(), ball.size() / 2 + 2);
    for (const VertexPositionNormal& vertex : mesh->vertices)
        ASSERT_NEAR(dot(unpackNormal(vertex.normal), vertex.position / 10.0f), 1, 0.01);

    // Where the faces round a vertex cancel out, it points down.
    const Triangles fins = {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}}}};
    ASSERT_EQ(loadStl(binaryStl(fins), {.smooth = true, .repair = false}), kOk);
    const auto corner = std::find_if(mesh->vertices.begin(), mesh->vertices.end(),
                                     [](const VertexPositionNormal& vertex) { return vertex.position == Float3{}; });
    ASSERT_NE(corner, mesh->vertices.end());
    EXPECT_EQ(corner->normal, packNormal({0, 0, -1}));
}

TEST_F(Loading, EveryFailingStreamCallComesBack)
{
    const std::pair<std::string, MeshFormat> files[] = {{binaryStl(kBox), MeshFormat::Stl},
                                                        {textStl(kBox), MeshFormat::Stl},
                                                        {rawBytes(*modelMesh(kBox)), MeshFormat::Raw}};
    for (const auto& [bytes, format] : files) {
        MemoryStream stream(bytes);
        stream.failingCall = 0;
        // Each round lets one more call through before the failure, until failingCall lies past
        // the last call and the load succeeds.
        while (loadFrom(stream, format) == kStreamFailure)
            ++stream.failingCall;
        ModelMesh complete;
        // Reads the stream itself and not a copy, so that its calls are counted. An equal count
        // means that each call of a complete load has failed once and was reported.
        ASSERT_EQ(load(complete, stream, format, {}, info), kOk);
        EXPECT_EQ(stream.calls, stream.failingCall);
    }
}

TEST_F(Loading, FailsWithTheGpuBuffer)
{
    setGpuBufferFactory([](VisualElement&) { return kOutOfMemory; });
    EXPECT_EQ(loadStl(binaryStl(kBox)), kOutOfMemory);
    // The factory outlives the test, so it has to be reset. The check above is an EXPECT because a
    // failing ASSERT would return before this line.
    setGpuBufferFactory(nullptr);
}

TEST_F(Loading, BasePlatformMakesItsGpuBufferInAStepOfItsOwn)
{
    TheApp app;
    MemoryStream platform(binaryStl(kBox));
    setGpuBufferFactory([](VisualElement&) { return kOutOfMemory; });
    EXPECT_EQ(app.loadBaseModel(platform), kOutOfMemory);
    setGpuBufferFactory(nullptr);
    EXPECT_TRUE(log.hasFailure("loadBaseModel"));
    // The mesh itself loads without a buffer, so the failure is logged by the outer step alone,
    // and the app keeps no half-made mesh.
    EXPECT_FALSE(log.hasFailure("load"));
    EXPECT_EQ(app.baseMesh, nullptr);
}

const VertexPositionNormal kCorners[] = {{{0, 0, 0}, 1}, {{3, 0, 0}, 2}, {{0, 6, 0}, 3}};

TEST_F(RawMesh, IsTheArraysBehindAHeader)
{
    // The header is four ints: its own size of 16 bytes, the version, then the bytes of vertices,
    // 3 * 16, and of indices, 3 * 4. Neither bounds nor centre are stored, so the loader has to
    // work them out.
    const std::string file = bytesOf(16, 1, 48, 12, kCorners, 2, 0, 1);
    ASSERT_EQ(loadRaw(file + "ignored"), kOk);
    // The corners follow the indices 2, 0, 1 as they are; unlike STL, this format is not mirrored.
    EXPECT_THAT(trianglesOf(*mesh), ElementsAre(Triangle{{{0, 6, 0}, {0, 0, 0}, {3, 0, 0}}}));
    EXPECT_EQ(mesh->centerOfMass, (Float3{1, 2, 0}));
    EXPECT_EQ(mesh->hullPoints.size(), 3u);
    EXPECT_EQ(rawBytes(*mesh), file);
}

TEST_F(RawMesh, SurvivesARoundTripInSeveralPieces)
{
    const auto saved = modelMesh(sphere({}, 10, 12000));
    ASSERT_EQ(loadRaw(rawBytes(*saved)), kOk);
    EXPECT_TRUE(mesh->vertices == saved->vertices && mesh->indices == saved->indices);
    EXPECT_EQ(mesh->bounds, saved->bounds);
}

TEST_F(RawMesh, OldVersionHasItsNormalsPacked)
{
    // Position and normal take turns, 24 bytes for each vertex. The normals need not have unit
    // length: 5 and -0.1 along z pack like 1 and -1, and a zero normal stays zero.
    const Float3 records[] = {{0, 0, 0}, {0, 0, 5}, {3, 0, 0}, {0, 0, -0.1f}, {0, 6, 0}, {0, 0, 0}};
    ASSERT_EQ(loadRaw(bytesOf(12, 72, 12, records, 0, 1, 2)), kOk);
    EXPECT_THAT(mesh->vertices,
                ElementsAre(VertexPositionNormal{{0, 0, 0}, 0x3FE7FDFF}, VertexPositionNormal{{3, 0, 0}, 0x0007FDFF},
                            VertexPositionNormal{{0, 6, 0}, 0x1FF7FDFF}));
    EXPECT_TRUE(log.contains("Converted mesh format version 0 => 1"));
}

TEST_F(RawMesh, RefusesBadFiles)
{
    const struct {
        const char* what;
        std::string bytes;
        Status code;
        const char* message;
    } cases[] = {
        {"empty", "", kEndOfFile, "loadRawBinary ("},
        {"other header", bytesOf(20, 1, 0, 0, 0), kInvalidArg, "probably created by incompatible software version"},
        {"other version", bytesOf(16, 7, 0, 0), kInvalidArg, "Unknown scene version 7"},
        {"part of a vertex", bytesOf(16, 1, 40, 12, kCorners, 0, 1, 2), kInvalidArg, nullptr},
        {"part of a triangle", bytesOf(16, 1, 48, 8, kCorners, 0, 1), kInvalidArg, nullptr},
        {"part of an old vertex", bytesOf(12, 64, 12), kInvalidArg, nullptr},
        {"index beyond", bytesOf(16, 1, 48, 12, kCorners, 0, 1, 3), kInvalidArg, "loadRawBinary_v1 ("},
        {"old index beyond", bytesOf(12, 48, 12, kCorners, 0, 1, 2), kInvalidArg, "loadRawBinary_v0 ("},
        {"not a number", bytesOf(16, 1, 16, 12, Float4{0, NAN}, 0, 0, 0), kInvalidMesh, "loadRawBinary_v1 ("},
        {"no triangle", bytesOf(16, 1, 0, 0), kInvalidMesh, "load ("},
        {"cut short", bytesOf(16, 1, 48, 12, kCorners, 0, 1), kEndOfFile, "loadRawBinary_v1 ("},
    };
    // A null message demands an empty log, so these refusals are silent. The bracket in a message
    // tells loadRawBinary from loadRawBinary_v1. In "old index beyond" the 48 bytes make only two
    // old vertices of 24, so index 2 is already out of range.
    for (const auto& [what, bytes, code, message] : cases) {
        log.clear();
        EXPECT_EQ(loadRaw(bytes), code) << what;
        EXPECT_TRUE(message ? log.contains(message) : log.lines().empty()) << what;
    }

    // The sizes sum to 8 in 32 bits.
    EXPECT_EQ(loadRaw(bytesOf(16, 1, 0xFFFFFFF0, 24, kCorners)), kEndOfFile);
    EXPECT_EQ(mesh->vertices.capacity(), 0u);
}

TEST_F(RawMesh, SavingReportsEveryFailingWrite)
{
    for (const int call : {0, 1, 2}) {
        MemoryStream stream;
        stream.failingCall = call;
        EXPECT_EQ(saveRawBinary(*modelMesh(kBox), stream), kStreamFailure);
    }
}

#if SIZE_MAX > UINT32_MAX
TEST_F(RawMesh, BlockBeyondItsSizeFieldIsNotSaved)
{
    struct HugeMesh : ModelMesh {
        // Claims 2^28 vertices of 16 bytes, 2^32 in all and one more than a 32-bit field can hold,
        // without allocating them.
        MeshGeometry getGeometry() const override { return {.vertexCount = 1 << 28, .vertexBytes = 1ull << 32}; }
    };
    MemoryStream stream;
    EXPECT_EQ(saveRawBinary(HugeMesh(), stream), kBounds);
    // The size is checked before the first write, so that a refused mesh leaves no partial file.
    EXPECT_EQ(stream.calls, 0);
}
#endif

} // namespace
} // namespace kelvane::test
