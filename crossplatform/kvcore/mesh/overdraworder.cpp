// Cuts the triangle order into clusters where that costs the vertex cache little, and draws first the clusters that
// face away from the mesh's centre, since they hide the others.
#include "kvcore/mesh/optimize.h"
#include "kvcore/mesh/radixsort.h"

#include <utility>

namespace kelvane {
namespace {

// A run of triangles.
struct Cluster {
    std::uint32_t begin, end;
    std::uint32_t rank = 0;
};

// A first-in, first-out cache, kept as the time at which each vertex entered it.
class CacheSimulation {
public:
    explicit CacheSimulation(const TriangleMesh& mesh) : indices_(mesh.indices), entered_(mesh.vertices.size()) {}

    std::uint32_t missesOf(std::size_t triangle)
    {
        const std::uint32_t before = time_;
        for (std::size_t corner = 3 * triangle; corner < 3 * triangle + 3; ++corner)
            if (std::uint32_t& entered = entered_[indices_[corner]]; time_ - entered > kVertexCacheSize)
                entered = time_++;
        return time_ - before;
    }

    void clear() { time_ += kVertexCacheSize + 1; }

private:
    const std::vector<std::uint32_t>& indices_;
    std::vector<std::uint32_t> entered_;
    std::uint32_t time_ = kVertexCacheSize + 1;
};

// A triangle that finds none of its vertices in the cache can start a cluster at no cost.
std::vector<std::uint32_t> hardBoundaries(std::uint32_t triangleCount, CacheSimulation& cache)
{
    std::vector<std::uint32_t> boundaries;
    for (std::uint32_t triangle = 0; triangle < triangleCount; ++triangle)
        if (cache.missesOf(triangle) == 3 || triangle == 0)
            boundaries.push_back(triangle);
    boundaries.push_back(triangleCount);
    return boundaries;
}

float missRate(Cluster cluster, CacheSimulation& cache)
{
    cache.clear();
    std::uint32_t misses = 0;
    for (std::uint32_t triangle = cluster.begin; triangle < cluster.end; ++triangle)
        misses += cache.missesOf(triangle);
    return float(misses) / float(cluster.end - cluster.begin);
}

// Ends a piece as soon as it uses the cache nearly as well as the whole does. What is left over joins the last piece.
void appendPieces(std::vector<Cluster>& pieces, Cluster whole, float threshold, CacheSimulation& cache)
{
    const float acceptedRate = missRate(whole, cache) * threshold;
    cache.clear();
    std::uint32_t begin = whole.begin, misses = 0;
    for (std::uint32_t triangle = whole.begin; triangle < whole.end; ++triangle) {
        misses += cache.missesOf(triangle);
        if (float(misses) / float(triangle + 1 - begin) <= acceptedRate) {
            pieces.push_back({begin, triangle + 1});
            cache.clear();
            begin = triangle + 1;
            misses = 0;
        }
    }
    if (begin == whole.begin)
        pieces.push_back(whole);
    pieces.back().end = whole.end;
}

std::vector<Cluster> findClusters(const TriangleMesh& mesh, float threshold)
{
    CacheSimulation cache(mesh);
    const std::vector<std::uint32_t> boundaries = hardBoundaries(std::uint32_t(mesh.triangleCount()), cache);
    std::vector<Cluster> clusters;
    for (std::size_t i = 1; i < boundaries.size(); ++i)
        appendPieces(clusters, {boundaries[i - 1], boundaries[i]}, threshold, cache);
    return clusters;
}

Float3 meanCorner(const TriangleMesh& mesh)
{
    Float3 sum;
    for (const std::uint32_t index : mesh.indices)
        sum += mesh.vertices[index].position;
    return sum / float(mesh.indices.size());
}

float outwardnessOf(Cluster cluster, const TriangleMesh& mesh, Float3 meshCenter)
{
    Float3 weightedCorners, normalSum;
    float totalArea = 0;
    for (std::uint32_t number = cluster.begin; number < cluster.end; ++number) {
        const auto [a, b, c] = mesh.triangle(number);
        const Float3 normal = faceNormal(a, b, c);
        const float area = length(normal);
        weightedCorners += (a + b + c) * (area / 3);
        normalSum += normal;
        totalArea += area;
    }
    const float normalLength = length(normalSum);
    return normalLength > 0 && totalArea > 0 ? dot(weightedCorners / totalArea - meshCenter, normalSum) / normalLength
                                             : 0;
}

// Ascends as the outwardness descends.
std::uint32_t drawingRank(Cluster cluster, const TriangleMesh& mesh, Float3 meshCenter)
{
    return ~orderedBits(outwardnessOf(cluster, mesh, meshCenter));
}

// The smallest cluster, kept small because a model has millions.
struct RankedTriangle {
    std::uint32_t number, rank;
};

} // namespace

void reorderTrianglesForOverdraw(TriangleMesh& mesh, float threshold)
{
    if (mesh.indices.empty())
        return;

    std::vector<Cluster> clusters = findClusters(mesh, threshold);
    const Float3 center = meanCorner(mesh);
    for (Cluster& cluster : clusters)
        cluster.rank = drawingRank(cluster, mesh, center);
    radixSort(clusters, [](const Cluster& cluster) { return cluster.rank; });

    std::vector<std::uint32_t> ordered;
    ordered.reserve(mesh.indices.size());
    for (const Cluster& cluster : clusters)
        for (std::uint32_t corner = 3 * cluster.begin; corner < 3 * cluster.end; ++corner)
            ordered.push_back(mesh.indices[corner]);
    mesh.indices = std::move(ordered);
}

void reorderSeparateTriangles(TriangleMesh& mesh)
{
    // Closes the gaps that dropped triangles have left.
    for (std::uint32_t corner = 0; corner < mesh.indices.size(); ++corner)
        mesh.vertices[corner] = mesh.vertices[std::exchange(mesh.indices[corner], corner)];

    const Float3 center = meanCorner(mesh);
    std::vector<RankedTriangle> order(mesh.triangleCount());
    for (std::uint32_t number = 0; number < order.size(); ++number)
        order[number] = {number, drawingRank({number, number + 1}, mesh, center)};
    radixSort(order, [](const RankedTriangle& triangle) { return triangle.rank; });

    // Gathered afresh: moving them in place would miss the caches twice for every triangle.
    std::vector<VertexPositionNormal> gathered;
    gathered.reserve(mesh.vertices.size());
    for (const RankedTriangle& triangle : order) {
        const auto corners = mesh.vertices.begin() + 3 * std::ptrdiff_t(triangle.number);
        gathered.insert(gathered.end(), corners, corners + 3);
    }
    gathered.insert(gathered.end(), mesh.vertices.begin() + std::ptrdiff_t(gathered.size()), mesh.vertices.end());
    mesh.vertices = std::move(gathered);
}

} // namespace kelvane
