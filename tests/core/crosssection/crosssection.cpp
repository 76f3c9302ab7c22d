/*
 * Cuts scenes of simple solids at a height and compares the filled area, the outline, the SVG and
 * the log with values known from geometry. The Section fixture owns a scene and a CrossSection
 * that each cut fills anew: fill holds triangles, lines holds index pairs, and in both the models'
 * part comes before the supports' part. Other tests push the clipping to its limits with distant
 * or degenerate models and with a deadline, and check the overlay nodes built from a finished
 * section.
 */
#include "kvcore/crosssection/crosssection.h"
#include "kvcore/crosssection/outlines.h"
#include "support/coretest.h"
#include "support/memorystream.h"
#include "support/shapes.h"

#include <pugixml.hpp>

#include <random>

namespace kelvane::test {
namespace {

// Signed: positive for counter-clockwise triangles.
double areaOf(const ColorMesh& fill, std::size_t firstIndex = 0)
{
    double area = 0;
    // Three indices make a triangle, so firstIndex can be a mesh's partIndexCount to measure the
    // second part alone.
    for (std::size_t number = firstIndex / 3; number < fill.triangleCount(); ++number) {
        const auto [a, b, c] = fill.triangle(number);
        // The z of the unscaled normal is twice the signed area seen from above.
        area += faceNormal(a, b, c).z / 2;
    }
    return area;
}

class Section : public CoreTest {
protected:
    // Long enough for an emulated processor on a busy machine.
    Section() { setCrossSectionTimeout(60000); }

    Status cutAt(float height, iStreamForWrite* svg = nullptr, bool flip = false)
    {
        // The cut takes its height as a fraction of 40, so a height of 10 is passed as 0.25.
        return crossSectionAt(section, scene.root(), height / 40, flip, svg);
    }

    std::shared_ptr<SceneNode> add(VisualKind kind, const Triangles& solid)
    {
        auto node = addModel(scene, solid);
        node->drawable->visualKind = kind;
        return node;
    }

    Scene scene;
    CrossSection section;
};

// Any level cut through it is a 4 by 4 square, with both area and outline length 16.
const Triangles kCube = box({-2, -2, -2}, {2, 2, 2});

TEST_F(Section, FillHasTheAreaThatGeometryGives)
{
    // A regular polygon with n sides and radius 1 has the area n / 2 * sin(2 * pi / n). Its
    // outline, 96 * sin(pi / 48) = 6.2787, is the factor used for the rings, whose radii 10, 8, 6
    // and 4 add up to 28.
    const double polygon = 24 * std::sin(2 * kPi / 48); // with 48 sides and a radius of 1
    const Triangles rings = joined(joined(tube({0, 0, -1}, 8, 10, 2), tube({0, 0, -1}, 4, 6, 2)), kCube);
    Triangles open = kCube;
    // Without two triangles the outline has a gap, which must be bridged to give the full square.
    open.erase(open.begin(), open.begin() + 2);
    const struct {
        const char* what;
        std::vector<std::pair<Triangles, Matrix>> models;
        float height;
        double area, length;
        int paths;
    } cases[] = {
        {"cube", {{kCube, {}}}, 1, 16, 16, 1},
        {"at its bottom", {{kCube, Matrix::translation({0, 0, 12})}}, 10, 16, 16, 1},
        {"turned and lifted",
         {{kCube, rotation({1, 0, 0}, 45) * Matrix::translation({9, 3, 20})}},
         20,
         22.627,
         19.314,
         1},
        {"holes and islands", {{rings, {}}}, 0, polygon * (100 - 64 + 36 - 16) + 16, 6.2787 * 28 + 16, 5},
        {"touching", {{kCube, {}}, {kCube, Matrix::translation({4, 0, 0})}}, 0, 32, 24, 1},
        {"overlapping", {{kCube, {}}, {kCube, Matrix::translation({2, 2, 0})}}, 0, 28, 24, 1},
        {"overlapping a mirrored one",
         {{kCube, {}}, {kCube, Matrix::scaling({-1, 1, 1}) * Matrix::translation({2, 2, 0})}},
         0,
         28,
         24,
         1},
        {"inside out", {{insideOut(kCube), {}}}, 0, 16, 16, 1},
        {"with a wall missing", {{open, {}}}, 0, 16, 16, 1},
        // Only the bar's height of 1 limits the cut.
        {"stretched, then turned",
         {{kCube, Matrix::scaling({10, 1, 0.25f}) * rotation({0, 1, 0}, 30)}},
         7,
         4 * 2,
         2 * (4 + 2),
         1},
    };
    for (const auto& [what, models, height, area, length, paths] : cases) {
        Scene own;
        for (const auto& [solid, transform] : models)
            addModel(own, solid, transform);
        log.clear();
        ASSERT_EQ(crossSectionAt(section, own.root(), height / 40, false, nullptr), kOk);

        EXPECT_NEAR(areaOf(section.fill), area, area * 1e-3) << what;
        // The path count tells merged outlines from separate ones: touching cubes give one path,
        // the two rings and the cube inside them five.
        EXPECT_TRUE(log.contains("Crossection clipped OK, " + std::to_string(paths) + " paths")) << what;
        double outline = 0;
        for (std::size_t i = 0; i < section.lines.indices.size(); i += 2) {
            const Float3 from = section.lines.vertices[section.lines.indices[i]].position;
            const Float3 to = section.lines.vertices[section.lines.indices[i + 1]].position;
            outline += std::hypot(from.x - to.x, from.y - to.y);
            EXPECT_NEAR(from.z, height, 1e-5) << what;
        }
        EXPECT_NEAR(outline, length, length * 1e-3) << what;
    }
}

TEST_F(Section, PlaneThroughRowsOfVerticesLosesNoTriangle)
{
    const auto node = addModel(scene, sphere({0.1f, 0.2f, 0.3f}, 10, 1000));
    const Triangles ball = trianglesOf(*node->triangleMesh());
    const Matrix transform = Matrix::scaling(Float3::all(1.3f)) * Matrix::translation({1, 2, 17.77f});
    node->setLocalMatrix(transform);
    for (std::size_t number = 40; number + 40 < ball.size(); number += 60) {
        // Aims the plane exactly at a vertex, where a triangle could be missed or counted twice.
        const Float3 vertex = transformPoint(ball[number][0], transform);
        MemoryStream svg;
        ASSERT_EQ(cutAt(vertex.z, &svg), kOk);
        // Uses the height really cut, as scaling by 40 and back may round it.
        const float height = section.fill.vertices.at(0).position.z;
        const auto crossing = std::count_if(ball.begin(), ball.end(), [&](const Triangle& triangle) {
            const auto isAbove = [&](Float3 corner) { return transformPoint(corner, transform).z > height; };
            // One or two corners above the plane mean that the triangle crosses it; none or all
            // three mean that it does not.
            return std::count_if(triangle.begin(), triangle.end(), isAbove) % 3 != 0;
        });
        const std::string body = svg.bytes.substr(svg.bytes.find("<path"));
        // Each segment starts with an M, so there must be one for every crossing triangle. The
        // search begins at the first path to leave out the header.
        EXPECT_EQ(std::count(body.begin(), body.end(), 'M'), crossing);
    }
}

TEST_F(Section, ModelsComeBeforeSupportsAndNothingElseIsCut)
{
    // The four values only mark which mesh and part a vertex came from.
    env.colors = {
        .crossSectionEdge = 1, .crossSectionSurface = 2, .supportsSectionEdge = 3, .supportsSectionSurface = 4};
    // The supports are added first so that scene order alone would put them first. The large boxes
    // would add 324 each if they were cut.
    add(VisualKind::Supports, box({5, 5, -1}, {6, 7, 1}));
    add(VisualKind::Model, kCube);
    const Triangles large = box({-9, -9, -9}, {9, 9, 9});
    add(VisualKind::Model, large)->setVisible(false);
    add(VisualKind::BasePlatform, large);
    add(VisualKind::PreviewTips, large);

    ASSERT_EQ(cutAt(0, nullptr, true), kOk);
    // Flipping reverses the triangles and makes areas negative: 16 for the cube and 1 * 2 for the
    // support.
    EXPECT_EQ(areaOf(section.fill), -18);
    EXPECT_EQ(areaOf(section.fill, section.fill.partIndexCount), -2);
    EXPECT_EQ(section.lines.partIndexCount, 8u);
    EXPECT_EQ((std::array{section.lines.vertices.front().color, section.fill.vertices.front().color,
                          section.lines.vertices.back().color, section.fill.vertices.back().color}),
              (std::array{1u, 2u, 3u, 4u}));

    log.clear();
    ASSERT_EQ(cutAt(5), kOk);
    EXPECT_TRUE(section.lines.indices.empty() && section.fill.indices.empty());
    // Models and supports are clipped separately, so each logs its own empty result.
    EXPECT_EQ(log.count("Crossection failed - no polygons"), 2);
}

TEST_F(Section, FarModelIsDrawnAsBareSegments)
{
    // The cube reaches 2 further out, so the accepted coordinate is 90.5 and the refused one
    // 90.51.
    const auto node = addModel(scene, kCube, Matrix::translation({0, -88.5f, 0}));
    ASSERT_EQ(cutAt(0), kOk);
    EXPECT_EQ(areaOf(section.fill), 16);

    node->setLocalMatrix(Matrix::translation({0, -88.51f, 0}));
    MemoryStream svg;
    ASSERT_EQ(cutAt(0, &svg), kOk);
    EXPECT_TRUE(log.contains("Crossection failed in clipper.AddPaths: Coordinate outside allowed range"));
    // Without clipping, the two triangles of each of the four walls keep their own segments, 8 in
    // all with two indices each.
    EXPECT_EQ(section.lines.indices.size(), 2u * 8);
    EXPECT_TRUE(section.fill.indices.empty());
    EXPECT_EQ(svg.bytes.find("\"edge\""), std::string::npos);
}

TEST_F(Section, BrokenTransformsGiveNoFill)
{
    const auto node = addModel(scene, kCube);
    // The scales flatten the cube, collapse it to a line, or bring in values that are not finite:
    // 2 * 3e38 overflows a float.
    for (const Float3 scale : {Float3{1, 1, 0}, {0, 0, 1}, {NAN, 1, 1}, {1, 1, NAN}, {3e38f, 1, 1}}) {
        node->setLocalMatrix(Matrix::scaling(scale));
        EXPECT_EQ(cutAt(0), kOk);
        EXPECT_TRUE(section.fill.indices.empty());
    }
}

TEST_F(Section, DeadlineEndsARunThatWouldTakeMinutes)
{
    std::mt19937 random(1);
    Polyline scribble(20000);
    // The coordinates stay below 40000 / 512 = 78.2, so the time limit ends the run and not the
    // coordinate range.
    for (Float2& point : scribble)
        point = {float(random() % 40000) / 512, float(random() % 40000) / 512};

    EXPECT_TRUE(clipCrossSection({scribble}, 20).empty());
    EXPECT_TRUE(log.contains("failed in clipper.Execute: This operation returned because the timeout period expired."));
    // A run that timed out must not spoil the next one.
    EXPECT_EQ(clipCrossSection({{{0, 0}, {1, 0}, {0, 1}}}, 60000).size(), 1u);
}

TEST_F(Section, SvgHoldsTheSegmentsOfEachNodeAndTheNestedOutlines)
{
    // The inside-out box lies within the first one and so makes a hole. The second model starts at
    // z = 7 and is not cut, yet it still gets a path, with no data.
    addModel(scene, joined(box({-2, -1, -2}, {2.5f, 3, 2}), insideOut(box({0, 0, -1}, {1, 1, 1}))));
    addModel(scene, kCube, Matrix::translation({0, 0, 9}));
    MemoryStream svg;
    ASSERT_EQ(cutAt(0, &svg), kOk);

    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(svg.bytes.c_str()));
    const auto text = [&](const char* query) { return pugi::xpath_query(query).evaluate_string(document); };
    EXPECT_EQ(text("/svg/@viewBox"), "-24.000000 -13.500000 48.000000 27.000000");
    EXPECT_EQ(text("concat(//g[1]/@id, count(//g[1]/path), //g[2]/@id, count(//g[2]/polygon), //g[3]/@id)"),
              "orig2edge3orig");
    // The wall from x = -2 to 2.5 is split by a diagonal that meets the plane halfway, at 0.25.
    EXPECT_NE(text("//path[1]/@d").find("M -2.000000 -1.000000 L 0.250000 -1.000000 "), std::string::npos);
    EXPECT_EQ(text("//path[2]/@d"), "");
    EXPECT_EQ(text("concat(//polygon[1]/@stroke, //polygon[2]/@stroke, //polygon[3]/@stroke)"),
              "#880000#007700#880000");
    // The outer box, known by its corner, is the second polygon; the strokes alternate from one
    // polygon to the next.
    EXPECT_NE(text("//polygon[2]/@points").find("2.500000,3.000000 "), std::string::npos);
    EXPECT_TRUE(svg.bytes.ends_with("stroke=\"#444444\">\r\n\t</g>\r\n</svg>"));
}

TEST_F(Section, FailingSvgStreamIsReportedAndTheSectionStillMade)
{
    addModel(scene, kCube);
    MemoryStream svg;
    svg.failingCall = 0;
    EXPECT_EQ(cutAt(0, &svg), kStreamFailure);
    // The stream's failure is returned, but it does not stop the section from being made.
    EXPECT_EQ(areaOf(section.fill), 16);
}

TEST_F(Section, OverlaysAreMadeOnceAndLeaveTheSceneUnchanged)
{
    addModel(scene, joined(kCube, box({0, 0, 5}, {1, 1, 7})));
    // Clears the mark left by adding the model, so the check at the end sees only what the
    // overlays do.
    scene.takeChanged();
    for (const auto& [height, area] : {std::pair{0.0f, 16}, {6.0f, 1}}) {
        ASSERT_EQ(cutAt(height), kOk);
        ensureOverlayMeshes(scene, section);
        // The model, the fill and the lines: the second round reuses the overlay nodes of the
        // first and must only replace their content.
        ASSERT_EQ(scene.root().children().size(), 3u);
        const SceneNode& fill = *scene.root().children()[1];
        EXPECT_EQ(areaOf(static_cast<const ColorMesh&>(*fill.drawable)), area);
        EXPECT_TRUE(fill.shown());
        hideOverlayMeshes(scene);
        EXPECT_FALSE(fill.shown() || scene.root().children()[2]->shown());
    }
    EXPECT_FALSE(scene.takeChanged());
    EXPECT_THROW(section.fill.swap(section.lines), std::runtime_error);
}

} // namespace
} // namespace kelvane::test
