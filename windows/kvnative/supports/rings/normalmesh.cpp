/*
 * Builds a mesh with smooth normals and short edges, then projects it for drawing.
 * appendSubdividedMesh welds a source, moves it into voxels, cuts its triangles with the help of a
 * stack and bends the vertices; it can be called for several meshes in turn. encodeRenderNormals
 * then projects them all at once and empties the object. The warp has to be set before a mesh is
 * appended, as a later change does not reach vertices already bent.
 */
#include "kvnative/supports/rings/normalmesh.h"

#include <numbers>

namespace kelvane::win {
namespace {

struct PositionHash {
    std::size_t operator()(const Float3& p) const
    {
        std::uint32_t h = 17;
        for (const float coordinate : {p.x, p.y, p.z})
            h = h * 31 + std::bit_cast<std::uint32_t>(coordinate);
        return h;
    }
};

// Bit patterns, so that 0 and -0 stay apart as the hash has them.
struct SameBits {
    bool operator()(const Float3& a, const Float3& b) const
    {
        return std::bit_cast<std::array<std::uint32_t, 3>>(a) == std::bit_cast<std::array<std::uint32_t, 3>>(b);
    }
};

double angleBetween(Double3 a, Double3 b)
{
    // An edge of no length has no angle and gives 0. The clamp keeps a cosine that rounding has
    // pushed just past 1 from making acos return NaN.
    const double sizes = length(a) * length(b);
    return sizes > 0 ? std::acos(std::clamp(dot(a, b) / sizes, -1.0, 1.0)) : 0.0;
}

PackedNormal packUnit(Double3 direction)
{
    const double size = length(direction);
    return size > 0 ? packNormal((direction / size).as<float>()) : kZeroNormal;
}

float planeLengthSquared(Float3 a, Float3 b)
{
    return lengthSquared((b - a).xy());
}

} // namespace

void weldWithAngleNormals(const TriangleMesh& source, std::vector<VertexPositionNormal>& vertices,
                          std::vector<std::uint32_t>& indices)
{
    vertices.clear();
    indices.clear();
    indices.reserve(source.indices.size());
    std::unordered_map<Float3, std::uint32_t, PositionHash, SameBits> numbers(source.indices.size() * 3 / 2);
    std::vector<Double3> sums;
    for (std::size_t first = 0; first + 2 < source.indices.size(); first += 3) {
        Double3 p[3];
        std::uint32_t corners[3];
        for (int k = 0; k < 3; ++k) {
            const Float3 position = source.vertices[source.indices[first + k]].position;
            const auto [entry, added] = numbers.try_emplace(position, std::uint32_t(vertices.size()));
            if (added) {
                vertices.push_back({position, kZeroNormal});
                sums.emplace_back();
            }
            corners[k] = entry->second;
            indices.push_back(corners[k]);
            p[k] = position.as<double>();
        }
        // The cross product keeps its length, twice the triangle's area, so a corner weighs by
        // area and angle together. A right triangle with legs of 1 adds pi/2 at the right angle
        // and pi/4 at each other corner.
        const Double3 face = cross(p[1] - p[0], p[2] - p[0]);
        for (int k = 0; k < 3; ++k)
            sums[corners[k]] = sums[corners[k]] + face * angleBetween(p[(k + 1) % 3] - p[k], p[(k + 2) % 3] - p[k]);
    }
    for (std::size_t i = 0; i < vertices.size(); ++i)
        vertices[i].normal = packUnit(sums[i]);
}

void NormalRenderMesh::clear()
{
    vertices_.clear();
    indices_.clear();
}

void NormalRenderMesh::appendSubdividedMesh(const Matrix& toVoxels, const TriangleMesh& source)
{
    std::vector<VertexPositionNormal> welded;
    std::vector<std::uint32_t> triangles;
    weldWithAngleNormals(source, welded, triangles);

    // Indices of this mesh start behind those of earlier ones. The warp below starts here too, or
    // vertices already bent would be bent again.
    const auto base = std::uint32_t(vertices_.size());
    for (const VertexPositionNormal& vertex : welded) {
        const Float3 direction = transformDirection(unpackNormal(vertex.normal), toVoxels);
        vertices_.push_back({transformPoint(vertex.position, toVoxels), packUnit(direction.as<double>())});
    }
    for (std::size_t first = 0; first < triangles.size(); first += 3) {
        stack_.push_back(
            withCorners({base + triangles[first], base + triangles[first + 1], base + triangles[first + 2]}));
        while (const auto piece = subdivideTriangle())
            indices_.insert(indices_.end(), piece->begin(), piece->end());
    }
    // The keys are vertex numbers, which start at 0 again after clear(), so entries left here
    // could later name the wrong vertices.
    midpoints_.clear();

    // After the cuts, so that their lengths are those of the straight plane. The voxels are turned half a turn from
    // the scene.
    for (std::size_t i = base; i < vertices_.size(); ++i) {
        Float3& p = vertices_[i].position;
        const Double2 warped = warpPoint(warp_, -p.xy().as<double>());
        p.x = float(-warped.x), p.y = float(-warped.y);
    }
}

NormalRenderMesh::Triangle NormalRenderMesh::withCorners(std::array<std::uint32_t, 3> corners) const
{
    const auto at = [&](int k) { return vertices_[corners[k]].position; };
    return {corners,
            {planeLengthSquared(at(0), at(1)), planeLengthSquared(at(1), at(2)), planeLengthSquared(at(2), at(0))}};
}

std::uint32_t NormalRenderMesh::midpoint(std::uint32_t a, std::uint32_t b)
{
    // The smaller number goes into the high half, so edges 7-3 and 3-7 share one key. Triangles
    // that meet at an edge thus get the same midpoint, and no crack opens between them.
    const std::uint64_t edge = std::uint64_t(std::min(a, b)) << 32 | std::max(a, b);
    const auto [entry, added] = midpoints_.try_emplace(edge, std::uint32_t(vertices_.size()));
    if (added) {
        // push_back may move the array and end both references, but the new vertex is complete
        // before that.
        const VertexPositionNormal& from = vertices_[a];
        const VertexPositionNormal& to = vertices_[b];
        const Double3 direction = unpackNormal(from.normal).as<double>() + unpackNormal(to.normal).as<double>();
        vertices_.push_back({(from.position + to.position) * 0.5f, packUnit(direction)});
    }
    return entry->second;
}

std::optional<std::array<std::uint32_t, 3>> NormalRenderMesh::subdivideTriangle()
{
    if (stack_.empty())
        return std::nullopt;
    Triangle triangle = stack_.back();
    stack_.pop_back();
    for (;;) {
        const auto& l = triangle.edgesSquared;
        const int longest = l[1] > l[0] ? (l[2] > l[1] ? 2 : 1) : (l[2] > l[0] ? 2 : 0);
        // An edge of 48 voxels is cut once, as its halves of 24 reach the limit without passing
        // it.
        if (kMaxEdgeSquared >= l[longest])
            return triangle.corners;

        // Edge k runs from corner k to the next one, so edge 2 joins corners 2 and 0. Cutting (a,
        // b, c) at edge 0 with midpoint m gives (a, m, c) for the stack and (m, b, c) for the next
        // round, both wound as before.
        const int first = longest, second = (longest + 1) % 3;
        const std::uint32_t middle = midpoint(triangle.corners[first], triangle.corners[second]);
        std::array<std::uint32_t, 3> kept = triangle.corners, rest = triangle.corners;
        kept[second] = middle;
        rest[first] = middle;
        stack_.push_back(withCorners(kept));
        triangle = withCorners(rest);
    }
}

void NormalRenderMesh::encodeRenderNormals(TriangleMesh& target, const Matrix& viewProjection, Float3 mmPerVoxel)
{
    for (VertexPositionNormal& vertex : vertices_) {
        const Float3 n = unpackNormal(vertex.normal);
        // Scales the offset so that x moves by up to 1 voxel, y and z by up to half: the normal
        // (0.6, 0.8, 0) gives (0.75, 0.5, 0).
        const float largest = std::max({std::abs(n.x), std::abs(n.y), std::abs(n.z)});
        // A corner of triangles without area has no side to move out to.
        const Float3 offset = largest > 0 ? Float3{n.x, 0.5f * n.y, 0.5f * n.z} / largest : Float3{};
        vertex.position = transformPoint(vertex.position + offset, viewProjection);
        vertex.normal = packUnit((n * mmPerVoxel).as<double>());
    }
    // The swap hands over the arrays without copying them; clear then drops what target held
    // before.
    target.vertices.swap(vertices_);
    target.indices.swap(indices_);
    clear();
}

} // namespace kelvane::win
