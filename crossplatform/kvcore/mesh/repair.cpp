/*
 * Repairs a triangle mesh by working on point ids instead of vertex indices, so that triangles
 * count as neighbours when their corners lie at the same position. repairMesh numbers the
 * positions, drops degenerate and repeated faces, looks for edges used an odd number of times, and
 * closes each connected group of them with new triangles. The order matters: a repeated face would
 * distort the edge counts. Until the filling starts, the face list and the mesh's indices are kept
 * in step; the new triangles go to the mesh alone.
 */
#include "kvcore/mesh/repair.h"

#include "kvcore/mesh/buckets.h"
#include "kvcore/mesh/face.h"
#include "kvcore/mesh/idtable.h"
#include "kvcore/utils/log.h"

#include <utility>

namespace kelvane {
namespace {

// The mesh with its vertices identified by position; faces[i] is the mesh's triangle i.
struct Surface {
    // Indexed by the ids that the faces hold. These are not indices into the mesh's vertices.
    std::vector<Float3> points;
    std::vector<Face> faces;
};

// An edge of a hole, in the direction in which the triangle that fills the hole must run it.
struct OpenEdge {
    std::uint32_t from, to;
};

struct Hole {
    std::vector<std::uint32_t> points;
    std::vector<OpenEdge> edges;
};

// Corners at one position get one id, whatever vertex they came from: a cube with separate
// vertices for each side has 24 vertices but 8 points.
Surface identifyPositions(const TriangleMesh& mesh)
{
    // A closed surface has half as many points as triangles.
    IdTable<Float3> points(mesh.triangleCount() / 2 + 2);
    std::vector<Face> faces;
    faces.reserve(mesh.triangleCount());
    for (std::size_t number = 0; number < mesh.triangleCount(); ++number) {
        const auto [a, b, c] = mesh.triangle(number);
        faces.push_back({points.insert(a).id, points.insert(b).id, points.insert(c).id});
    }
    return {std::move(points).keys(), std::move(faces)};
}

// Equal faces share their lowest corner, so only the few faces at each point need comparing.
std::vector<bool> findDuplicates(const Surface& surface)
{
    // The order of the members is the sort order. With the face number last, the earliest of
    // several equal faces comes first and is the one that stays unmarked.
    struct Entry {
        std::uint32_t middle, high, face;

        auto operator<=>(const Entry&) const = default;
    };
    Buckets<Entry> byLowestCorner(surface.points.size(), [&](auto add) {
        for (std::uint32_t face = 0; face < surface.faces.size(); ++face) {
            // Sorting the corners makes the winding irrelevant: faces (7, 2, 5) and (2, 7, 5) are
            // both filed under 2 with middle 5 and high 7.
            const auto [low, middle, high] = sortedCorners(surface.faces[face]);
            add(low, {middle, high, face});
        }
    });

    std::vector<bool> duplicates(surface.faces.size());
    for (std::size_t point = 0; point < surface.points.size(); ++point) {
        const std::span<Entry> entries = byLowestCorner[point];
        std::sort(entries.begin(), entries.end());
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (entries[i].middle == entries[i - 1].middle && entries[i].high == entries[i - 1].high)
                duplicates[entries[i].face] = true;
    }
    return duplicates;
}

void dropBadFaces(TriangleMesh& mesh, Surface& surface)
{
    // The flags go by the old face numbers, so they must be complete before the loop below moves
    // faces.
    const std::vector<bool> duplicates = findDuplicates(surface);
    int degenerateCount = 0, duplicateCount = 0;
    std::size_t kept = 0;
    for (std::size_t face = 0; face < surface.faces.size(); ++face) {
        if (isDegenerate(surface.faces[face])) {
            ++degenerateCount;
        } else if (duplicates[face]) {
            ++duplicateCount;
        } else if (const std::size_t place = kept++; place != face) {
            // Closes the gaps in place. The target is always below the source, so no face is
            // overwritten before it has been looked at: if face 1 of four goes, 2 moves to 1 and 3
            // to 2.
            surface.faces[place] = surface.faces[face];
            std::copy_n(&mesh.indices[3 * face], 3, &mesh.indices[3 * place]);
        }
    }
    // Both lists shrink together, so faces[i] still belongs to the mesh's triangle i. The vertices
    // stay, even those that no triangle uses any more.
    surface.faces.resize(kept);
    mesh.indices.resize(3 * kept);
    if (degenerateCount + duplicateCount > 0)
        logVerbose("Mesh repair: dropped %i degenerate faces, and %i duplicate faces.", degenerateCount,
                   duplicateCount);
}

// The edges that an odd number of faces use.
std::vector<OpenEdge> findOpenEdges(const Surface& surface)
{
    // A use of an edge is filed under its lower end as twice its higher end, plus one if the face runs it upwards.
    Buckets<std::uint32_t> uses(surface.points.size(), [&](auto add) {
        const auto addUse = [&](std::uint32_t from, std::uint32_t to) {
            // An edge from 3 to 7 is filed under 3 as 15, and one from 7 to 3 under 3 as 14. The
            // doubling requires ids below 2^31.
            add(std::min(from, to), 2 * std::max(from, to) + (from < to));
        };
        for (const auto& [a, b, c] : surface.faces)
            addUse(a, b), addUse(b, c), addUse(c, a);
    });

    std::vector<OpenEdge> openEdges;
    // Indexed by an edge's higher end and shared by all lower ends, so it has to be all zero again
    // before the next one.
    std::vector<int> upwardSurplus(surface.points.size());
    for (std::uint32_t low = 0; low < surface.points.size(); ++low) {
        for (const std::uint32_t use : uses[low])
            upwardSurplus[use / 2] += use % 2 ? 1 : -1;
        for (const std::uint32_t use : uses[low]) {
            const std::uint32_t high = use / 2;
            // The exchange reports an edge once, however many uses it has, and clears its counter.
            // The surplus is odd exactly when the number of uses is: two upward and one downward
            // use give 1, and the filling triangle must then run the edge downwards. Two uses in
            // the same direction give 2, which is not open.
            if (const int surplus = std::exchange(upwardSurplus[high], 0); surplus % 2 != 0)
                openEdges.push_back(surplus > 0 ? OpenEdge{high, low} : OpenEdge{low, high});
        }
    }
    return openEdges;
}

// Gathers everything that open edges connect with the point.
void traceHole(Hole& hole, std::uint32_t start, Buckets<OpenEdge>& edgesAt, std::vector<bool>& visited)
{
    hole.points.assign({start});
    hole.edges.clear();
    visited[start] = true;
    // The list of points is also the queue of the search. It grows inside the loop, hence the
    // index instead of iterators.
    for (std::size_t next = 0; next < hole.points.size(); ++next) {
        const std::uint32_t point = hole.points[next];
        for (const OpenEdge edge : edgesAt[point]) {
            // An edge is filed at both of its ends; taking it at its start alone puts it into the
            // hole once.
            if (edge.from == point)
                hole.edges.push_back(edge);
            if (const std::uint32_t other = edge.from == point ? edge.to : edge.from; !visited[other]) {
                visited[other] = true;
                hole.points.push_back(other);
            }
        }
    }
}

Float3 loopCentroid(const Hole& hole, const std::vector<Float3>& points)
{
    // The float average of the corners, summed in the order they were met.
    Float3 sum{};
    for (const std::uint32_t point : hole.points)
        sum += points[point];
    return sum / float(hole.points.size());
}

void fillSingleTriangle(TriangleMesh& mesh, const Hole& hole, const std::vector<Float3>& points)
{
    const auto [from, to] = hole.edges.front();
    // Each end of the edge occurs twice and cancels out: for points 4, 9, 6 and the edge from 9 to
    // 6, what remains is 4. This needs exactly three points, two of them the ends of the edge.
    const std::uint32_t third = hole.points[0] ^ hole.points[1] ^ hole.points[2] ^ from ^ to;
    appendFlatTriangle(mesh, {points[from], points[to], points[third]});
}

void fillWithFan(TriangleMesh& mesh, const Hole& hole, const std::vector<Float3>& points)
{
    const Float3 center = loopCentroid(hole, points);
    // One triangle for each edge, so a hole with four edges gets four, all meeting in the centre.
    for (const auto [from, to] : hole.edges)
        appendFlatTriangle(mesh, {points[from], points[to], center});
}

void fillMeshHoles(TriangleMesh& mesh, const std::vector<OpenEdge>& openEdges, const std::vector<Float3>& points)
{
    logVerbose("Mesh repair: found %i disconnected edges.", int(openEdges.size()));
    // Filed at both ends, so that traceHole can also follow an edge against its direction.
    Buckets<OpenEdge> edgesAt(points.size(), [&](auto add) {
        for (const OpenEdge edge : openEdges)
            add(edge.from, edge), add(edge.to, edge);
    });

    const std::size_t trianglesBefore = mesh.triangleCount();
    int holeCount = 0, singleCount = 0;
    std::vector<bool> visited(points.size());
    Hole hole;
    for (const OpenEdge edge : openEdges) {
        // A visited start means that the edge went into a hole already filled, since tracing
        // gathers all that is connected.
        if (visited[edge.from])
            continue;
        traceHole(hole, edge.from, edgesAt, visited);
        ++holeCount;
        if (hole.points.size() == 3) {
            ++singleCount;
            fillSingleTriangle(mesh, hole, points);
        } else {
            fillWithFan(mesh, hole, points);
        }
    }
    logInfo("Mesh repair: filled %i holes (%i of them single missing triangle), inserting %i triangles in total.",
            holeCount, singleCount, int(mesh.triangleCount() - trianglesBefore));
}

} // namespace

void repairMesh(TriangleMesh& mesh, ProgressRange progress)
{
    Surface surface = identifyPositions(mesh);
    reportProgress(progress, 0.5);
    dropBadFaces(mesh, surface);
    reportProgress(progress, 0.8);
    // The ids are still valid here, because dropping faces leaves the points alone.
    if (const std::vector<OpenEdge> openEdges = findOpenEdges(surface); !openEdges.empty())
        fillMeshHoles(mesh, openEdges, surface.points);
    reportProgress(progress, 1);
}

} // namespace kelvane
