#include "kvcore/slicing/main/subdivision.h"

namespace kelvane {
namespace {

constexpr double kLongestEdge = 24;

using Polygon = std::vector<Double3>;

// How far the warp can move a point that ends in the box. No calibration moves one by more than the plate's size;
// within that distance the displacement is a Bezier patch too, and bounded by its control points.
Double2 largestDisplacement(const VoxelBox& box, const QuadraticWarp& warp)
{
    const Double2 plate = warp.offset * 2;
    Double2 ofControls;
    for (std::size_t index = 0; index < kIdentityGrid.size(); ++index) {
        const Double2 moved = warp.control[index] - (kIdentityGrid[index].as<double>() * plate - warp.offset);
        ofControls = max(ofControls, max(moved, -moved));
    }
    const Double2 farthest = max(-box.origin, box.end).xy().as<double>() + plate;
    const double extrapolationGain = square(2 * farthest.x / plate.x) * square(2 * farthest.y / plate.y);
    return min(ofControls * extrapolationGain, plate);
}

// The part of a convex polygon above (side 1) or below (side -1) a bound on one axis.
Polygon clipPolygon(const Polygon& polygon, int axis, double bound, double side)
{
    Polygon kept;
    for (std::size_t index = 0; index < polygon.size(); ++index) {
        const Double3 from = polygon[index], to = polygon[(index + 1) % polygon.size()];
        const double fromDepth = (from[axis] - bound) * side, toDepth = (to[axis] - bound) * side;
        if (fromDepth >= 0)
            kept.push_back(from);
        if ((fromDepth >= 0) != (toDepth >= 0))
            kept.push_back(from + (to - from) * (fromDepth / (fromDepth - toDepth)));
    }
    return kept;
}

} // namespace

TriangleSubdivider::TriangleSubdivider(const VoxelBox& volume, const QuadraticWarp& warp)
{
    const Double2 shift = largestDisplacement(volume, warp);
    const Double3 margin{shift.x + 2, shift.y + 2, 2};
    reachLow_ = volume.origin.as<double>() - margin;
    reachHigh_ = volume.end.as<double>() + margin;
}

// Halving a very long, narrow triangle leaves ever more slivers that all cross the volume, so it is clipped instead.
void TriangleSubdivider::push(const VoxelTriangle& triangle)
{
    constexpr double kClipBeyondReaches = 16;
    const Double2 size = (highCorner(triangle) - lowCorner(triangle)).xy();
    if (lengthSquared(size) > lengthSquared((reachHigh_ - reachLow_).xy() * kClipBeyondReaches)) [[unlikely]]
        pushClipped(triangle);
    else
        pending_.push_back(triangle);
}

std::optional<VoxelTriangle> TriangleSubdivider::rasterSubdivideTriangle()
{
    while (!pending_.empty()) {
        VoxelTriangle piece = pending_.back();
        pending_.pop_back();
        while (isInReach(piece)) {
            if (!splitLongestEdge(piece))
                return piece;
        }
    }
    return std::nullopt;
}

bool TriangleSubdivider::isInReach(const VoxelTriangle& triangle) const
{
    const Double3 overlap = min(highCorner(triangle), reachHigh_) - max(lowCorner(triangle), reachLow_);
    return overlap.x >= 0 && overlap.y >= 0 && overlap.z >= 0;
}

void TriangleSubdivider::pushClipped(const VoxelTriangle& triangle)
{
    Polygon polygon(triangle.begin(), triangle.end());
    for (const int axis : {0, 1})
        polygon = clipPolygon(clipPolygon(polygon, axis, reachLow_[axis], 1), axis, reachHigh_[axis], -1);
    for (std::size_t corner = 2; corner < polygon.size(); ++corner)
        pending_.push_back({polygon[0], polygon[corner - 1], polygon[corner]});
}

// Halves the longest edge, the first of equals, unless it is short enough; one half stays and the other is pushed.
bool TriangleSubdivider::splitLongestEdge(VoxelTriangle& triangle)
{
    int longest = -1;
    double longestSquared = square(kLongestEdge);
    for (int edge = 0; edge < 3; ++edge) {
        const double squared = lengthSquared(triangle[(edge + 1) % 3].xy() - triangle[edge].xy());
        if (squared > longestSquared) {
            longest = edge;
            longestSquared = squared;
        }
    }
    if (longest < 0)
        return false;
    const int next = (longest + 1) % 3;
    const Double3 middle = (triangle[longest] + triangle[next]) / 2;
    pending_.emplace_back(triangle)[next] = middle;
    triangle[longest] = middle;
    return true;
}

} // namespace kelvane
