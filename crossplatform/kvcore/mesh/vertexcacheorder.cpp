// A greedy walk: the next triangle is the one whose vertices are the most recently used and have the fewest
// triangles left.
#include "kvcore/mesh/buckets.h"
#include "kvcore/mesh/optimize.h"

#include <optional>

namespace kelvane {
namespace {

// Valence here is the number of triangles still to be emitted at a vertex. Larger counts share the
// last table entry, so a vertex with 40 left scores like one with 32.
constexpr std::uint32_t kMaxValence = 32;

// A vertex's score is the sum of one entry from each table, and a triangle's score is the sum over
// its three corners. The entries for "not in the cache" and for valence 0 are never filled and
// stay 0.
struct ScoreTables {
    std::array<float, kVertexCacheSize + 1> byCachePosition{}; // the last stands for "not in the cache"
    std::array<float, kMaxValence + 1> byValence{};

    ScoreTables()
    {
        // Rounded, so that the order does not depend on the last bits of a library's pow.
        const auto rounded = [](double score) { return float(roundAway(score * 1e6) / 1e6); };
        // The first three positions hold the triangle just emitted. They score alike, so the order
        // of its corners does not matter. Position 3 gives 1.0, and from there the score falls:
        // position 10 gives (22/29)^1.5, about 0.66.
        for (std::uint32_t position = 0; position < kVertexCacheSize; ++position)
            byCachePosition[position] = rounded(position < 3 ? 0.8 : std::pow(1 - (position - 3) / 29.0, 1.5));
        // A vertex with few triangles left scores high, so that it gets finished rather than
        // fetched again later: valence 1 gives 3.2, valence 2 about 1.71. The loop starts at 1
        // because a negative power of 0 is infinite.
        for (std::uint32_t valence = 1; valence <= kMaxValence; ++valence)
            byValence[valence] = rounded(3.2 * std::pow(valence, -0.9));
    }

    float scoreOf(std::size_t cachePosition, std::uint32_t valence) const
    {
        return byCachePosition[std::min<std::size_t>(cachePosition, kVertexCacheSize)] +
               byValence[std::min(valence, kMaxValence)];
    }
};

// Good for one walk, since orderedIndices() uses up the valences and marks. It views the mesh's
// indices without copying them, so they must stay unchanged until the walk is done.
class CacheWalk {
public:
    explicit CacheWalk(const TriangleMesh& mesh)
        : indices_(mesh.indices),
          trianglesAt_(mesh.vertices.size(),
                       [&](auto add) {
                           // Corners 6, 7 and 8 belong to triangle 2. A triangle that names a
                           // vertex twice is added to its bucket twice, and retire() takes it out
                           // as often.
                           for (std::uint32_t corner = 0; corner < mesh.indices.size(); ++corner)
                               add(mesh.indices[corner], corner / 3);
                       }),
          vertices_(mesh.vertices.size()), triangleScores_(mesh.triangleCount()), emitted_(mesh.triangleCount())
    {
        // The cache starts empty, so each vertex gets the uncached score. This has to come before
        // the triangle sums below, which read it.
        for (std::size_t vertex = 0; vertex < vertices_.size(); ++vertex) {
            const auto valence = std::uint32_t(trianglesAt_[vertex].size());
            vertices_[vertex] = {valence, tables_.scoreOf(kVertexCacheSize, valence)};
        }
        for (std::size_t corner = 0; corner < indices_.size(); ++corner)
            triangleScores_[corner / 3] += vertices_[indices_[corner]].score;
    }

    std::vector<std::uint32_t> orderedIndices()
    {
        std::vector<std::uint32_t> ordered;
        ordered.reserve(indices_.size());
        // Supplies the start and, after each dead end, the lowest-numbered triangle not yet
        // emitted. Parts of the mesh that share no vertex are thus all reached.
        for (std::uint32_t first = 0; first < emitted_.size(); ++first) {
            for (std::optional triangle = first; triangle && !emitted_[*triangle]; triangle = rescore()) {
                const std::span corners = indices_.subspan(std::size_t(3) * *triangle, 3);
                ordered.insert(ordered.end(), corners.begin(), corners.end());
                // Must come before rescore(), which would otherwise find the emitted triangle
                // still live and could choose it again.
                retire(*triangle, corners);
                moveToCacheFront(corners);
            }
        }
        return ordered;
    }

private:
    struct VertexState {
        std::uint32_t valence; // the triangles not yet emitted, which lead its bucket
        float score;
    };

    std::span<std::uint32_t> liveTriangles(std::uint32_t vertex)
    {
        return trianglesAt_[vertex].first(vertices_[vertex].valence);
    }

    void retire(std::uint32_t triangle, std::span<const std::uint32_t> corners)
    {
        emitted_[triangle] = true;
        for (const std::uint32_t vertex : corners) {
            // The last live triangle takes the retired one's place and the live part shrinks by
            // one: retiring 7 from {4, 7, 9} leaves {4, 9}. The span is taken anew for each
            // corner, because a repeated vertex has already lost an entry.
            const std::span live = liveTriangles(vertex);
            *std::find(live.begin(), live.end(), triangle) = live.back();
            --vertices_[vertex].valence;
        }
    }

    // The vertices that this pushes out stay at the end for one round, so that their scores are lowered.
    void moveToCacheFront(std::span<const std::uint32_t> corners)
    {
        // Drops what the previous round left beyond the limit; rescore() has by now given those
        // vertices their uncached score.
        cache_.resize(std::min<std::size_t>(cache_.size(), kVertexCacheSize));
        std::erase_if(cache_, [&](std::uint32_t vertex) { return std::count(corners.begin(), corners.end(), vertex); });
        cache_.insert(cache_.begin(), corners.begin(), corners.end());
    }

    // Gives the best triangle at the cached vertices; none at a dead end.
    std::optional<std::uint32_t> rescore()
    {
        std::optional<std::uint32_t> best;
        // A live triangle has a valence of at least 1 at each corner and so a positive score,
        // which beats this start. No result therefore means that no cached vertex has a live
        // triangle.
        float bestScore = 0;
        for (std::size_t position = 0; position < cache_.size(); ++position) {
            VertexState& vertex = vertices_[cache_[position]];
            const float score = tables_.scoreOf(position, vertex.valence);
            // Adding only the difference keeps the triangle sums current without reading the other
            // two corners, which may lie outside the cache.
            const float change = score - vertex.score;
            vertex.score = score;
            for (const std::uint32_t triangle : liveTriangles(cache_[position])) {
                triangleScores_[triangle] += change;
                if (triangleScores_[triangle] > bestScore) {
                    best = triangle;
                    bestScore = triangleScores_[triangle];
                }
            }
        }
        return best;
    }

    const ScoreTables tables_;
    std::span<const std::uint32_t> indices_;
    Buckets<std::uint32_t> trianglesAt_;
    std::vector<VertexState> vertices_;
    std::vector<float> triangleScores_;
    std::vector<bool> emitted_;
    // Most recently used first. Holds up to three vertices more than kVertexCacheSize between
    // rounds.
    std::vector<std::uint32_t> cache_;
};

} // namespace

// Only the order of the triangles changes. The corners of each keep their order, and so its
// winding, and the vertices stay where they are.
void reorderTrianglesForVertexCache(TriangleMesh& mesh)
{
    mesh.indices = CacheWalk(mesh).orderedIndices();
}

} // namespace kelvane
