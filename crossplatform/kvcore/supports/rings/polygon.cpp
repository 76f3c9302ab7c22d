/*
 * Computes the signed area of a closed polygon and tells whether its edges cross more often than a
 * limit, by a sweep over edges sorted by their left ends.
 */
#include "kvcore/supports/rings/polygon.h"

namespace kelvane {
namespace {

struct Edge {
    Double2 left, right;
};

bool straddles(const Edge& edge, const Edge& line)
{
    const Double2 along = line.right - line.left;
    // An end exactly on the line gives zero and does not count, so neighbouring edges, which share
    // a point, never cross.
    return cross(along, edge.left - line.left) * cross(along, edge.right - line.left) < 0;
}

std::vector<Edge> edgesFromLeftToRight(std::span<const Float2> polygon)
{
    std::vector<Edge> edges;
    edges.reserve(polygon.size());
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Double2 a = polygon[i].as<double>(), b = polygon[(i + 1) % polygon.size()].as<double>();
        edges.push_back(a.x <= b.x ? Edge{a, b} : Edge{b, a});
    }
    std::ranges::sort(edges, {}, [](const Edge& edge) { return edge.left.x; });
    return edges;
}

} // namespace

double signedArea(std::span<const Float2> polygon)
{
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i)
        twice += cross(polygon[i].as<double>(), polygon[(i + 1) % polygon.size()].as<double>());
    return twice / 2;
}

bool crossesItself(std::span<const Float2> polygon, std::size_t limit)
{
    const std::vector<Edge> edges = edgesFromLeftToRight(polygon);
    std::size_t crossings = 0;
    // Once an edge starts at or beyond this one's right end, so do all later ones, and the inner
    // loop can stop.
    for (auto edge = edges.begin(); edge != edges.end(); ++edge)
        for (auto other = edge + 1; other != edges.end() && other->left.x < edge->right.x; ++other)
            if (straddles(*edge, *other) && straddles(*other, *edge) && ++crossings > limit)
                return true;
    return false;
}

} // namespace kelvane
