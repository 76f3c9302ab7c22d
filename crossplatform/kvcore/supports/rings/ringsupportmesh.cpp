#include "kvcore/supports/rings/ringsupportmesh.h"

#include "kvcore/crosssection/libtess2/tessellator.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

// Contours and parameters may come from a damaged file. These lie far beyond any real ring, and bound the time and
// memory that one can take.
constexpr float kFarthestCoordinate = 1e6f;
constexpr std::size_t kMostOutlinePoints = 1 << 15;
constexpr std::size_t kMostVertices = 1 << 19;
constexpr std::size_t kMostBottomCrossings = 1 << 16;

bool isWithinReach(Float3 point)
{
    const auto isNear = [](float coordinate) { return std::abs(coordinate) <= kFarthestCoordinate; };
    return isNear(point.x) && isNear(point.y) && isNear(point.z);
}

Polygon2 seenFromAbove(std::span<const Float3> contour)
{
    Polygon2 polygon(contour.size());
    std::ranges::transform(contour, polygon.begin(), &Float3::xy);
    return polygon;
}

struct Neighbours {
    Float2 previous, next;

    Neighbours(const Polygon2& polygon, std::size_t i)
        : previous(polygon[(i + polygon.size() - 1) % polygon.size()]), next(polygon[(i + 1) % polygon.size()])
    {
    }

    float distance() const { return length(next - previous); }

    // Of a counter-clockwise polygon. The tip of a needle has no outward side.
    Float2 outward() const
    {
        const float size = distance();
        return size > 0 ? Float2{next.y - previous.y, previous.x - next.x} / size : Float2{};
    }
};

// Each point slides along the outline towards its neighbours' mean, which evens out the spacing and keeps the shape.
Polygon2 evenedOut(const Polygon2& outline)
{
    Polygon2 even(outline.size());
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Neighbours around(outline, i);
        const Float2 mean = 0.3f * around.previous + 0.4f * outline[i] + 0.3f * around.next;
        const Float2 outward = around.outward();
        even[i] = mean + dot(outline[i] - mean, outward) * outward;
    }
    return even;
}

// Every crossing costs the tessellator a vertex, and a tangle has them by the square of its points.
std::optional<Tessellation> triangulate(const Polygon2& polygon, WindingRule rule, std::size_t mostCrossings)
{
    if (crossesItself(polygon, mostCrossings))
        return std::nullopt;
    Tessellator tessellator;
    tessellator.addContour(polygon);
    return tessellator.tessellate(rule);
}

// The cap has no height for a point that the contour lacks.
Status TesselateContour(const Polygon2& contour, std::vector<std::uint32_t>& indices)
{
    const auto cap = triangulate(contour, WindingRule::Odd, 0);
    if (!cap || cap->indices.empty())
        return KV_FAIL(kFail);
    for (const std::uint32_t corner : cap->indices) {
        if (cap->sourcePoints[corner] == Tessellation::kCreated)
            return KV_FAIL(kFail);
        indices.push_back(cap->sourcePoints[corner]);
    }
    return kOk;
}

// The outline is that of the last vertices. Flaring makes it cross itself wherever the contour has a narrow bay.
Status TesselateRingSupportBottom(const Polygon2& outline, float z, RingSupportMesh& mesh)
{
    auto bottom = triangulate(outline, WindingRule::NonZero, kMostBottomCrossings);
    if (!bottom)
        return KV_FAIL(kFail);

    const auto first = std::uint32_t(mesh.vertices.size() - outline.size());
    std::vector<std::uint32_t> vertexOf;
    for (std::size_t i = 0; i < bottom->vertices.size(); ++i) {
        const bool created = bottom->sourcePoints[i] == Tessellation::kCreated;
        vertexOf.push_back(created ? std::uint32_t(mesh.vertices.size()) : first + bottom->sourcePoints[i]);
        if (created)
            mesh.vertices.push_back({{bottom->vertices[i].x, bottom->vertices[i].y, z}});
    }
    for (std::size_t triangle = 0; triangle < bottom->indices.size(); triangle += 3)
        for (const int corner : {0, 2, 1})
            mesh.indices.push_back(vertexOf[bottom->indices[triangle + corner]]);
    return kOk;
}

} // namespace

Status RingSupportMesh::build(std::vector<Float3> contour, const SupportsSettings& settings,
                              const RingSupportParameters& parameters)
{
    if (contour.size() < 3 || contour.size() > kMostOutlinePoints || !std::ranges::all_of(contour, isWithinReach))
        return KV_FAIL(kInvalidArg);
    // A stored contour runs clockwise once its model has been mirrored.
    if (signedArea(seenFromAbove(contour)) < 0)
        std::ranges::reverse(contour);

    KV_CHECK(tesselateContour(contour, float(voxelsPerMm(settings.parameters).z) * parameters.lift));
    KV_CHECK(addWall(settings, parameters));
    KV_CHECK(tesselateBottomPolygon(float(settings.plateZ)));
    return kOk;
}

Status RingSupportMesh::tesselateContour(std::span<const Float3> contour, float lift)
{
    outline_ = seenFromAbove(contour);
    KV_CHECK(TesselateContour(outline_, indices));
    for (const Float3 point : contour)
        vertices.push_back({point + Float3{0, 0, lift}});
    return kOk;
}

Status RingSupportMesh::addWall(const SupportsSettings& settings, const RingSupportParameters& parameters)
{
    const Float3 density = voxelsPerMm(settings.parameters).as<float>();
    const float plate = float(settings.plateZ);
    const auto lowest = std::ranges::min(vertices, {}, [](const auto& vertex) { return vertex.position.z; });
    const float height = std::max(lowest.position.z - plate, 0.0f);
    const float wholeSteps = height / (density.z * parameters.stepHeight);
    if (!isWithinReach(lowest.position) || !(wholeSteps * float(outline_.size()) < kMostVertices))
        return kInvalidArg;

    const int steps = truncateToInt(wholeSteps) + 1;
    const auto shareOfFlare = [&](int step) {
        return float(std::pow(double(step) / steps, double(parameters.flareExponent)));
    };
    for (int step = 1; step <= steps; ++step) {
        const float offset = (shareOfFlare(step) - shareOfFlare(step - 1)) * (parameters.flareWidth * density.x);
        const float z = float(steps - step) / float(steps) * height + plate;
        KV_PROPAGATE(addWallStep(offset, z, parameters.wallSegmentLength * density.x));
    }
    return kOk;
}

Status RingSupportMesh::addWallStep(float offset, float z, float maxSegment)
{
    const auto moved = [&](std::size_t i) { return outline_[i] + offset * Neighbours(outline_, i).outward(); };
    const std::size_t room = std::min(kMostOutlinePoints, kMostVertices - vertices.size());

    Polygon2 lower;
    std::vector<std::uint32_t> fanCounts; // how many points of the lower loop each point of the upper one gets
    for (std::size_t i = 0; i < outline_.size(); ++i) {
        const float span = Neighbours(outline_, i).distance();
        const float cuts = span > maxSegment ? span / maxSegment : 0;
        if (!(cuts < float(room - lower.size())))
            return kInvalidArg;
        const int pieces = truncateToInt(cuts) + 1;
        const Float2 from = moved(i), to = moved((i + 1) % outline_.size());
        for (int piece = 0; piece < pieces; ++piece) {
            const float along = float(piece) / float(pieces);
            lower.push_back((1 - along) * from + along * to);
        }
        fanCounts.push_back(pieces);
    }

    const auto lowerStart = std::uint32_t(vertices.size());
    outline_ = evenedOut(lower);
    for (const Float2 point : outline_) {
        vertices.push_back({{point.x, point.y, z}});
        if (!isWithinReach(vertices.back().position))
            return kInvalidArg;
    }
    addBand(fanCounts, lowerStart);
    ringStart_ = lowerStart;
    return kOk;
}

// Each edge of the upper loop shares the lower points beneath it between fans from its two ends.
void RingSupportMesh::addBand(std::span<const std::uint32_t> fanCounts, std::uint32_t lowerStart)
{
    const auto upper = [&](std::size_t i) { return ringStart_ + std::uint32_t(i % fanCounts.size()); };
    const auto lower = [&](std::size_t i) { return lowerStart + std::uint32_t(i % outline_.size()); };
    std::size_t first = 0;
    for (std::size_t i = 0; i < fanCounts.size(); ++i) {
        const std::size_t middle = first + fanCounts[i] / 2, last = first + fanCounts[i];
        for (std::size_t j = first; j < middle; ++j)
            indices.insert(indices.end(), {upper(i), lower(j), lower(j + 1)});
        indices.insert(indices.end(), {upper(i), lower(middle), upper(i + 1)});
        for (std::size_t j = middle; j < last; ++j)
            indices.insert(indices.end(), {upper(i + 1), lower(j), lower(j + 1)});
        first = last;
    }
}

Status RingSupportMesh::tesselateBottomPolygon(float z)
{
    KV_CHECK(TesselateRingSupportBottom(outline_, z, *this));
    return kOk;
}

} // namespace kelvane
