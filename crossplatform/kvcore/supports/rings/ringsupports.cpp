/*
 * Builds heights from the voxel containers, combines them with the normals into a field, traces
 * that into contours and turns each contour into a ring mesh. ringSupports drives the steps;
 * makeMeshFromContour handles one contour by lifting it to the surface, thinning it and passing it
 * to buildRing. Contours stay in map pixels until liftPoint adds the origin of the containers'
 * box. The context is changed only once at least one ring exists, so both kFalse returns come
 * before any change to it.
 */
#include "kvcore/supports/rings/ringsupports.h"

#include "kvcore/image/pngcodec.h"
#include "kvcore/platform/filestreams.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/rings/ringbuilder.h"
#include "kvcore/utils/failure.h"

#include <queue>

namespace kelvane {
namespace {

// Tested twice: on the traced contour, to save lifting a hopeless one, and again after
// simplification, which can go down to two points.
constexpr std::size_t kFewestRingPoints = 4;

// Reads the three low bytes as signed numbers, x lowest. A byte of 0x81 is -127 and gives -1; 0x80
// gives slightly less than -1, so liftPoint normalizes the result.
Float3 facingOf(std::uint32_t pixel)
{
    const auto component = [&](int byte) { return float(std::int8_t(pixel >> 8 * byte & 0xFF)) / 127.0f; };
    return {component(0), component(1), component(2)};
}

bool showsModel(std::uint32_t pixel)
{
    return (pixel >> 24) == 127;
}

// Blends the four pixels around the point bilinearly. Heights and normals are gathered separately,
// since a pixel may have one without the other.
VertexPositionNormal liftPoint(const HeightMap& heights, NormalPixels normals, Float2 point, Int2 origin)
{
    const Int2 corner{floorToInt(point.x), floorToInt(point.y)};
    const double fx = double(point.x) - corner.x, fy = double(point.y) - corner.y;
    double heightSum = 0, weightSum = 0;
    Double3 normal{};
    for (const Int2 step : {Int2{0, 0}, Int2{1, 0}, Int2{0, 1}, Int2{1, 1}}) {
        const Int2 neighbour = corner + step;
        if (!heights.contains(neighbour))
            continue;
        // For the point (2.25, 5.5), fx is 0.25 and fy 0.5, so the left pixels weigh 0.375 each
        // and the right ones 0.125 each.
        const double weight = (step.x ? fx : 1 - fx) * (step.y ? fy : 1 - fy);
        // A pixel without height stays out of both sums, so the others share its weight: 10 at
        // 0.375 and 14 at 0.125 give 5.5 / 0.5 = 11.
        if (const std::int32_t h = heights.at(neighbour); h != HeightMap::kNoHeight)
            heightSum += weight * h, weightSum += weight;
        // The normals share the map's row-by-row layout and need an entry for each of its pixels.
        const std::uint32_t pixel = normals[std::size_t(neighbour.y) * std::size_t(heights.size.x) + neighbour.x];
        if (showsModel(pixel))
            normal = normal + normalize(facingOf(pixel).as<double>()) * weight;
    }
    const float height = weightSum > 0 ? float(heightSum / weightSum) : 0.0f;
    return {{float(origin.x) + point.x, float(origin.y) + point.y, height}, packDirection(normal.as<float>())};
}

// The squared distance of a point from the line through its neighbours.
float offsetFromLine(Float3 point, Float3 previous, Float3 next)
{
    const Float3 direction = next - previous;
    const float size = length(direction);
    // Neighbours that coincide span no line, so the distance to their common place is used. The
    // negated test also catches a size that is not a number.
    if (!(size > 0))
        return lengthSquared(point - previous);
    return lengthSquared(cross(point - previous, direction / size));
}

// Its failures are told by the writers and then once by the operation, as failures of the rings themselves.
Status writeDebugPictures(const HeightMap& heights, NormalPixels normals, const std::wstring& folder)
{
    KV_PROPAGATE(dbgWriteHeightPng(heights, appendPath(folder, "heights_cpu.png")));
    Image8 facing;
    KV_PROPAGATE(facing.create(heights.size));
    // Whether there is a normal for each pixel is checked later, with the field.
    std::ranges::transform(normals.first(std::min(normals.size(), facing.pixels().size())), facing.pixels().begin(),
                           [](std::uint32_t pixel) { return std::uint8_t(pixel >> 16 & 0xFF); });
    return writeGrayscale(appendPath(folder, "normals_gpu.png"), facing);
}

std::vector<Contour> traceContours(const FieldMap& field)
{
    ContourGraph graph;
    marchContours(field, graph);
    chainContours(graph);
    return extractContours(graph);
}

} // namespace

std::vector<VertexPositionNormal> liftContour(const HeightMap& heights, NormalPixels normals, const Contour& contour,
                                              Int2 origin, float tolerance)
{
    std::vector<VertexPositionNormal> lifted;
    lifted.reserve(contour.size());
    for (const Float2 point : contour)
        lifted.push_back(liftPoint(heights, normals, point, origin));
    // Thinning waits until the points have heights, so a point that looks redundant from above
    // stays if the surface bends there.
    simplifyContour(lifted, tolerance);
    return lifted;
}

// Keeps the points as a ring of links and takes the smallest offset from a heap, so a removal
// updates just the two neighbours.
void simplifyContour(std::vector<VertexPositionNormal>& contour, float tolerance)
{
    const std::size_t n = contour.size();
    if (n < 3)
        return;
    struct Link {
        std::size_t previous, next;
        float offset;
        bool kept = true;
    };
    std::vector<Link> links(n);
    const auto offsetOf = [&](std::size_t i) {
        return offsetFromLine(contour[i].position, contour[links[i].previous].position,
                              contour[links[i].next].position);
    };
    for (std::size_t i = 0; i < n; ++i)
        links[i] = {(i + n - 1) % n, (i + 1) % n, 0};
    // Needs a loop of its own, because offsetOf follows links that must all be set first.
    for (std::size_t i = 0; i < n; ++i)
        links[i].offset = offsetOf(i);

    // The heap holds stale entries too: an entry counts only while its offset is the point's current one.
    using Entry = std::pair<float, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    for (std::size_t i = 0; i < n; ++i)
        heap.push({links[i].offset, i});
    // Offsets are squared distances, so a tolerance of 0.5 becomes a limit of 0.25.
    const float limit = tolerance * tolerance;
    std::size_t left = n;
    // The smallest offset is on top, so the first one above the limit ends the search. The count
    // keeps two points even if all lie on one line.
    while (!heap.empty() && heap.top().first <= limit && left > 2) {
        const auto [offset, i] = heap.top();
        heap.pop();
        // Exact comparison works because the heap holds a copy of the stored offset. If a point
        // has two equal entries, the first removes it and `kept` rejects the second.
        if (!links[i].kept || offset != links[i].offset)
            continue;
        links[i].kept = false;
        --left;
        const std::size_t previous = links[i].previous, next = links[i].next;
        links[previous].next = next;
        links[next].previous = previous;
        for (const std::size_t changed : {previous, next}) {
            links[changed].offset = offsetOf(changed);
            heap.push({links[changed].offset, changed});
        }
    }

    // Compacts in place and in order; `kept` never passes `i`, so no unread point is overwritten.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (links[i].kept)
            contour[kept++] = contour[i];
    contour.resize(kept);
}

bool makeMeshFromContour(const HeightMap& heights, NormalPixels normals, const Contour& contour, Int2 origin,
                         const SupportsContext& context, const RingSupportParameters& parameters,
                         SupportMeshList& rings)
{
    std::vector<VertexPositionNormal> lifted =
        liftContour(heights, normals, contour, origin, parameters.simplificationTolerance);
    if (lifted.size() < kFewestRingPoints)
        return false;
    auto ring = std::make_shared<SupportMesh>(SupportKind::Ring);
    // A failed build costs only this ring: the status is not returned, and ringSupports goes on
    // with the next contour.
    if (const Status built = buildRing(*ring, std::move(lifted), context.settings, parameters); failed(built)) {
        (void)KV_FAIL(built);
        return false;
    }
    rings.push_back(std::move(ring));
    return true;
}

Status ringSupports(std::uint8_t modelId, SupportsContext& context, const RingSupportParameters& parameters,
                    NormalPixels normals, const std::wstring& debugFolder)
{
    KV_CHECK(checkRingParameters(parameters));
    HeightMap heights;
    KV_CHECK(buildHeightmap(heights, context.containers));
    if (!debugFolder.empty() && isDirectory(debugFolder))
        KV_CHECK(writeDebugPictures(heights, normals, debugFolder));

    const double density = voxelsPerMm(context.settings.parameters).z;
    // The clamp keeps the rounded limit within 32 bits and leaves room to add plateZ. At 20 voxels
    // per mm a height of 5 mm is 100 voxels, so a plate at -1500 puts the limit at -1400.
    const double limit = std::clamp(double(parameters.height) * density, -1e9, 1e9);
    FieldMap field;
    KV_CHECK(
        convertToField(heights, normals, roundAway(limit) + context.settings.plateZ, parameters.overhangAngle, field));

    const std::vector<Contour> contours = traceContours(field);
    if (contours.empty()) {
        logWarning("ringSupports failed, no suitable support contours were found");
        return kFalse;
    }
    SupportMeshList rings;
    const Int2 origin = context.containers.box().origin.xy();
    // The result can be ignored, since the test for an empty list below covers the case that every
    // contour fails.
    for (const Contour& contour : contours)
        if (contour.size() >= kFewestRingPoints)
            makeMeshFromContour(heights, normals, contour, origin, context, parameters, rings);
    if (rings.empty()) {
        logWarning("ringSupports failed, no ring could be built on the contours found");
        return kFalse;
    }

    // Waits until the new rings are certain, or a run without result would cost the model its
    // trees. The height goes in as given, not as the voxel limit.
    if (context.builder)
        context.builder->removeSupportHeadsLowerThan(modelId, parameters.height);
    context.replaceModelRings(modelId, std::move(rings), parameters);
    KV_CHECK(context.buildMeshesSingleCore());
    return kOk;
}

} // namespace kelvane
