#include "kvcore/crosssection/nearestearlier.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kelvane {
namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::uint32_t kLeafSize = 8;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool isUndefined(Float2 point)
{
    return std::isnan(point.x) || std::isnan(point.y);
}

// Rounding keeps order, so the float distance grows with the distance along each axis. The distance to the point of a
// box nearest to `from` is then no more than that of any point in the box, exactly as the points compare.
float distanceToBox(Float2 from, Float2 low, Float2 high)
{
    return lengthSquared(max(low, min(from, high)) - from);
}

} // namespace

struct NearestEarlierPoint::Nearest {
    Float2 from;
    float distance = kInfinity;
    std::uint32_t position = kNone;
};

NearestEarlierPoint::NearestEarlierPoint(std::span<const Float2> points) : points_(points), firstInfinite_(kNone)
{
    for (std::uint32_t position = 0; position < points.size(); ++position) {
        if (isFinite(points[position]))
            order_.push_back(position);
        else if (!isUndefined(points[position]) && firstInfinite_ == kNone)
            firstInfinite_ = position;
    }
    if (!order_.empty())
        build(0, std::uint32_t(order_.size()));
}

std::uint32_t NearestEarlierPoint::build(std::uint32_t begin, std::uint32_t end)
{
    Node node{points_[order_[begin]], points_[order_[begin]], order_[begin], begin, end, {kNone, kNone}};
    for (std::uint32_t i = begin; i < end; ++i) {
        node.min = min(node.min, points_[order_[i]]);
        node.max = max(node.max, points_[order_[i]]);
        node.earliest = std::min(node.earliest, order_[i]);
    }
    const auto number = std::uint32_t(nodes_.size());
    nodes_.push_back(node);
    if (end - begin <= kLeafSize)
        return number;

    const Float2 extent = node.max - node.min;
    const bool alongX = extent.x >= extent.y;
    const std::uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
                     [&](std::uint32_t a, std::uint32_t b) {
                         return alongX ? points_[a].x < points_[b].x : points_[a].y < points_[b].y;
                     });
    const std::uint32_t low = build(begin, middle);
    const std::uint32_t high = build(middle, end);
    nodes_[number].children[0] = low;
    nodes_[number].children[1] = high;
    return number;
}

std::uint32_t NearestEarlierPoint::before(std::uint32_t position) const
{
    // Every distance from an infinite or undefined point is infinite or undefined, and an undefined first distance
    // is never beaten: the first point wins.
    const Float2 from = points_[position];
    if (!isFinite(from) || isUndefined(points_[0]))
        return 0;

    Nearest nearest{from};
    if (!nodes_.empty())
        search(nodes_[0], position, nearest);
    // Points with an infinite coordinate are all infinitely far; the undefined ones never win.
    if (firstInfinite_ < position && nearest.distance == kInfinity && firstInfinite_ < nearest.position)
        return firstInfinite_;
    return nearest.position;
}

void NearestEarlierPoint::search(const Node& node, std::uint32_t limit, Nearest& nearest) const
{
    if (node.earliest >= limit || !mayHoldNearer(node, nearest))
        return;
    if (node.children[0] == kNone) {
        for (std::uint32_t i = node.begin; i < node.end; ++i) {
            const std::uint32_t position = order_[i];
            if (position >= limit)
                continue;
            const float distance = lengthSquared(points_[position] - nearest.from);
            if (distance < nearest.distance || (distance == nearest.distance && position < nearest.position))
                nearest.distance = distance, nearest.position = position;
        }
        return;
    }
    const Node* first = &nodes_[node.children[0]];
    const Node* second = &nodes_[node.children[1]];
    const auto rank = [&](const Node* child) {
        return std::pair(distanceToBox(nearest.from, child->min, child->max), child->earliest);
    };
    if (rank(second) < rank(first))
        std::swap(first, second);
    search(*first, limit, nearest);
    search(*second, limit, nearest);
}

// A point at the same distance wins only if it comes earlier.
bool NearestEarlierPoint::mayHoldNearer(const Node& node, const Nearest& nearest)
{
    const float least = distanceToBox(nearest.from, node.min, node.max);
    return least < nearest.distance || (least == nearest.distance && node.earliest < nearest.position);
}

} // namespace kelvane
