#include "kvcore/crosssection/segments.h"

#include "kvcore/crosssection/nearestearlier.h"
#include "kvcore/mesh/buckets.h"

namespace kelvane {
namespace {

struct HeightRange {
    float low, high;
};

// Where the plane lies along the mesh's up direction. The index and the transform round differently, so the range is
// wide enough to hold every triangle that the transform may put across the plane.
HeightRange planeInMesh(float height, const Matrix& matrix, const Box& bounds)
{
    constexpr float kRelativeError = 2e-6f;
    const float stretch = transformDirection(upDirection(matrix), matrix).z;
    const float level = (height * matrix.rows[3].w - matrix.rows[3].z) / stretch;
    const float magnitude =
        length(max(-bounds.min, bounds.max)) + std::abs(level) + std::abs(matrix.rows[3].z / stretch);
    return {level - magnitude * kRelativeError, level + magnitude * kRelativeError};
}

bool isMirroring(const Matrix& matrix)
{
    return dot(cross(matrix.rows[0].xyz(), matrix.rows[1].xyz()), matrix.rows[2].xyz()) < 0;
}

} // namespace

void SectionSegments::sliceMesh(const SceneNode& node)
{
    const auto mesh = node.triangleMesh();
    const Matrix matrix = node.localMatrix();
    const bool mirrored = isMirroring(matrix);
    const auto [low, high] = planeInMesh(height_, matrix, mesh->bounds);

    const std::lock_guard lock(meshHeightIndexLock());
    node.heightIndex->indexMesh(*mesh, upDirection(matrix));
    node.heightIndex->forEachInRange(low, high, [&](std::uint32_t number) {
        Triangle triangle = mesh->triangle(number);
        transformPoints(triangle, triangle, matrix);
        // Or a mirrored model would cancel another where the two overlap.
        if (mirrored)
            std::swap(triangle[1], triangle[2]);
        intersectTriangle(triangle);
    });
}

void SectionSegments::intersectTriangle(const Triangle& triangle)
{
    const auto isAbove = [&](int corner) { return triangle[corner].z > height_; };
    for (int lone = 0; lone < 3; ++lone) {
        int next = (lone + 1) % 3, previous = (lone + 2) % 3;
        if (isAbove(lone) == isAbove(next) || isAbove(lone) == isAbove(previous))
            continue;
        if (!isAbove(lone))
            std::swap(next, previous);
        segments_.push_back(
            {crossingOf(triangle[lone], triangle[next]), crossingOf(triangle[lone], triangle[previous])});
    }
}

// Symmetric in its ends, so the two triangles at an edge get the very same point.
std::uint32_t SectionSegments::crossingOf(Float3 a, Float3 b)
{
    const Float2 point = (a.xy() * (height_ - b.z) - b.xy() * (height_ - a.z)) / (a.z - b.z);
    return points_.insert(positionKey(point)).id;
}

void SectionSegments::chainSegments()
{
    std::vector<int> surplusLeaving(points_.size());
    for (const auto [from, to] : segments_)
        ++surplusLeaving[from], --surplusLeaving[to];
    std::vector<std::uint32_t> looseEnds;
    std::vector<Float2> endPoints;
    for (std::uint32_t point = 0; point < points_.size(); ++point) {
        if (surplusLeaving[point] != 0) {
            looseEnds.push_back(point);
            endPoints.push_back(points()[point]);
        }
    }

    // Each end is bridged to the nearest of those before it. The surpluses sum to zero, so the first is left with none.
    const NearestEarlierPoint nearestEnd(endPoints);
    for (auto position = std::uint32_t(looseEnds.size()); position-- > 1;) {
        const std::uint32_t end = looseEnds[position];
        const int surplus = surplusLeaving[end];
        if (surplus == 0)
            continue;
        const std::uint32_t nearest = looseEnds[nearestEnd.before(position)];
        segments_.insert(segments_.end(), std::abs(surplus),
                         surplus > 0 ? Segment{nearest, end} : Segment{end, nearest});
        surplusLeaving[nearest] += surplus;
    }
}

std::vector<Polyline> SectionSegments::polylines() const
{
    Buckets<std::uint32_t> successors(points_.size(), [&](auto add) {
        for (const auto [from, to] : segments_)
            add(from, to);
    });
    std::vector<std::uint32_t> followed(points_.size());

    std::vector<Polyline> loops;
    for (std::uint32_t start = 0; start < points_.size(); ++start) {
        while (followed[start] < successors[start].size()) {
            Polyline loop;
            std::uint32_t point = start;
            do {
                loop.push_back(points()[point]);
                point = successors[point][followed[point]++];
            } while (point != start);
            if (loop.size() >= 3)
                loops.push_back(std::move(loop));
        }
    }
    return loops;
}

} // namespace kelvane
