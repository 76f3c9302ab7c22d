/*
 * Slices the shown models and then the supports at one height, joins the segments into outlines
 * and appends edges and triangles to the two meshes of a CrossSection. SectionPainter does the
 * appending, and cutSolids drives it once for each kind of solid. The overlay functions then swap
 * these meshes with the ones that the scene displays.
 */
#include "kvcore/crosssection/crosssection.h"

#include "kvcore/config/environment.h"
#include "kvcore/crosssection/libtess2/tessellator.h"
#include "kvcore/crosssection/svgwriter.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

// Atomic because it may be set while a section is being made on another thread; setting it does
// not call for the scene lock.
std::atomic<std::uint32_t> timeoutMilliseconds = 1000;

// Draws the section of one kind of solid into the two meshes.
class SectionPainter {
public:
    SectionPainter(CrossSection& section, float height, std::uint32_t edgeColor, std::uint32_t surfaceColor)
        : section_(section), height_(height), edgeColor_(edgeColor), surfaceColor_(surfaceColor)
    {
    }

    float height() const { return height_; }

    // The fallback without outlines. The segments count from the first point of the cut, so they
    // are shifted by the vertices already in the mesh.
    void drawSegments(const SectionSegments& cut)
    {
        const std::uint32_t first = addVertices(section_.lines, cut.points(), edgeColor_);
        for (const auto [from, to] : cut.segments())
            section_.lines.indices.insert(section_.lines.indices.end(), {first + from, first + to});
    }

    // Levels alternate: the children of an area are its holes, and the children of a hole are
    // areas again, such as a pillar inside a tube. Hence the recursion skips one level.
    void drawAreas(const std::vector<Outline>& areas)
    {
        for (const Outline& area : areas) {
            drawLoop(area.points);
            fill(area);
            for (const Outline& hole : area.children) {
                drawLoop(hole.points);
                drawAreas(hole.children);
            }
        }
    }

private:
    // Returns the index of the first new vertex, which callers add to their own indices because
    // the mesh may already hold other outlines.
    std::uint32_t addVertices(ColorMesh& mesh, std::span<const Float2> points, std::uint32_t color) const
    {
        const auto first = std::uint32_t(mesh.vertices.size());
        for (const Float2 point : points)
            mesh.vertices.push_back({{point.x, point.y, height_}, color});
        return first;
    }

    void drawLoop(const Polyline& loop)
    {
        ColorMesh& lines = section_.lines;
        const std::uint32_t first = addVertices(lines, loop, edgeColor_);
        const auto end = std::uint32_t(lines.vertices.size());
        // Starting with the last vertex closes the loop: vertices 5, 6 and 7 give 7-5, 5-6 and
        // 6-7. An empty loop adds nothing.
        for (std::uint32_t previous = end - 1, vertex = first; vertex < end; previous = vertex++)
            lines.indices.insert(lines.indices.end(), {previous, vertex});
    }

    // A failure is logged and costs only this area its fill; its edges are already drawn and the
    // other areas go on.
    void fill(const Outline& area)
    try {
        Tessellator tessellator;
        tessellator.addContour(area.points);
        for (const Outline& hole : area.children)
            tessellator.addContour(hole.points);
        // With this rule a hole stays open only if it winds against its outline: 1 - 1 = 0 is not
        // positive.
        if (const std::optional<Tessellation> triangles = tessellator.tessellate(WindingRule::Positive)) {
            const std::uint32_t first = addVertices(section_.fill, triangles->vertices, surfaceColor_);
            for (const std::uint32_t index : triangles->indices)
                section_.fill.indices.push_back(first + index);
        }
    } catch (const std::exception& error) {
        logError("Triangulation failed: %s", error.what());
    } catch (...) {
        logError("Triangulation failed: %s", "Unknown exception");
    }

    CrossSection& section_;
    float height_;
    std::uint32_t edgeColor_, surfaceColor_;
};

void cutSolids(const SceneNode& root, VisualKind kind, SectionPainter painter, std::optional<SvgWriter>& svg)
{
    SectionSegments cut(painter.height());
    std::vector<std::size_t> nodeEnds;
    for (const SceneNode* node : root.children()) {
        if (node->shown() && node->drawable->visualKind == kind && node->triangleMesh()) {
            cut.sliceMesh(*node);
            // A running total, not a count for each node: nodes with 4 and 6 segments give 4 and
            // 10.
            nodeEnds.push_back(cut.segments().size());
        }
    }
    // The ends refer to the segments as slicing left them, so this layer is written before they
    // are chained.
    if (svg)
        svg->addSegmentsLayer(cut, nodeEnds);

    cut.chainSegments();
    const std::vector<Outline> areas = clipCrossSection(cut.polylines(), timeoutMilliseconds);
    // Also taken when the plane meets nothing, in which case no segments are drawn. The drawing
    // then gets no layer of outlines.
    if (areas.empty())
        return painter.drawSegments(cut);
    painter.drawAreas(areas);
    if (svg)
        svg->addOutlinesLayer(areas);
}

void reverseWinding(ColorMesh& mesh)
{
    // Swapping two corners turns 0, 1, 2 into 0, 2, 1. Needs whole triangles, so it suits the fill
    // and not the lines.
    for (std::size_t corner = 0; corner < mesh.indices.size(); corner += 3)
        std::swap(mesh.indices[corner + 1], mesh.indices[corner + 2]);
}

// The cast is valid only while every drawable of an overlay kind is a ColorMesh. The node keeps
// ownership of the result.
ColorMesh* findOverlay(const Scene& scene, VisualKind kind)
{
    for (const SceneNode* node : scene.root().children())
        if (node->drawable && node->drawable->visualKind == kind)
            return static_cast<ColorMesh*>(node->drawable.get());
    return nullptr;
}

void showInOverlay(Scene& scene, ColorMesh& mesh)
{
    if (!findOverlay(scene, mesh.visualKind))
        scene.createOverlayNode(std::make_shared<ColorMesh>(mesh.visualKind, mesh.constantBufferMode, mesh.topology));
    ColorMesh& overlay = *findOverlay(scene, mesh.visualKind);
    overlay.swap(mesh);
    overlay.visible = true;
}

} // namespace

void setCrossSectionTimeout(std::uint32_t milliseconds)
{
    if (milliseconds != 0)
        timeoutMilliseconds = milliseconds;
}

Status crossSectionAt(CrossSection& section, const SceneNode& root, float position, bool flip, iStreamForWrite* svg)
{
    const Double3 buildSize = environment().buildSize();
    const ColorScheme& colors = environment().colors;
    // Heights count from the middle of the build volume: at 200 mm, -1 gives -100, 0 gives 0 and
    // 0.5 gives 50.
    const auto height = float(position * 0.5f * buildSize.z);
    std::optional<SvgWriter> writer;
    if (svg)
        writer.emplace(buildSize.xy());

    // Both meshes have to start empty, as the painter only appends and partIndexCount counts from
    // the front.
    for (ColorMesh* mesh : {&section.lines, &section.fill})
        mesh->releaseCpuCopy();
    cutSolids(root, VisualKind::Model, {section, height, colors.crossSectionEdge, colors.crossSectionSurface}, writer);
    // Must stand between the two cuts: with 30 indices from models and 12 from supports it records
    // 30, where the supports begin.
    for (ColorMesh* mesh : {&section.lines, &section.fill})
        mesh->partIndexCount = std::uint32_t(mesh->indices.size());
    cutSolids(root, VisualKind::Supports, {section, height, colors.supportsSectionEdge, colors.supportsSectionSurface},
              writer);
    if (flip)
        reverseWinding(section.fill);

    // Comes last, so that the section is complete even if writing fails.
    if (writer)
        KV_CHECK(writer->finish(*svg));
    return kOk;
}

void ensureOverlayMeshes(Scene& scene, CrossSection& section)
{
    showInOverlay(scene, section.fill);
    showInOverlay(scene, section.lines);
}

// Only clears the flag, so the nodes remain for the next section. Overlays not made yet are
// skipped.
void hideOverlayMeshes(Scene& scene)
{
    for (const VisualKind kind : {VisualKind::SectionFill, VisualKind::SectionLines})
        if (ColorMesh* overlay = findOverlay(scene, kind))
            overlay->visible = false;
}

} // namespace kelvane
