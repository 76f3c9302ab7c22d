// Segments to try, and the plain formulas that say which points are in them.
#pragma once

#include "kvcore/supports/shapes/segmentdesc.h"
#include "kvcore/utils/text.h"

#include <random>
#include <string>
#include <vector>

namespace kelvane::test {

// The same numbers in every build.
class Dice {
public:
    float between(float low, float high) { return low + (high - low) * float(engine_() >> 8) / (1 << 24); }
    Float3 point(float low, float high) { return {between(low, high), between(low, high), between(low, high)}; }

private:
    std::mt19937 engine_{7};
};

inline SegmentDesc randomSegment(Dice& dice, float spread, float largestRadius)
{
    const Float3 a = dice.point(-spread, spread), b = a + dice.point(-2 * largestRadius, 2 * largestRadius);
    return {SegmentKind(int(dice.between(0, 4)) & 3), dice.between(0, 1.3f), 1, a, b, dice.point(1.5f, largestRadius)};
}

// Axes along, across and nearly across the rows, ends on whole voxels, and every sort of cone.
inline std::vector<SegmentDesc> awkwardSegments()
{
    constexpr Float3 a{-3, 2, 1}, round{8, 8, 8}, flat{10, 10, 5};
    std::vector<SegmentDesc> segments = {
        SegmentDesc::ellipsoid(a, flat),
        SegmentDesc::halfEllipsoid(a, flat),
        SegmentDesc::halfEllipsoid({0.3f, -7.6f, 10.5f}, {14, 9, 6}),
        SegmentDesc::cone(a, a, flat, 0.5f),
        SegmentDesc::cone(a, a + Float3{8, 0, 8}, round, 0),
        SegmentDesc::cone(a, a + Float3{16, 0, 16} * 0.25f, round, 0.5f), // its side is parallel to the rows
    };
    for (const Float3 axis : {Float3{0, 0, 20},
                              {0, 0, -20},
                              {-25, 0, 0},
                              {0, 25, 0},
                              {1e-3f, 0, -20},
                              {25, 0, 1e-3f},
                              {12, -9, -14},
                              {1, 1, 3}}) {
        segments.push_back(SegmentDesc::capsule(a, a + axis, flat));
        for (const float ratio : {0.3f, 0.9999f, 1.0f, 1.4f})
            segments.push_back(SegmentDesc::cone(a, a + axis, flat, ratio));
    }
    return segments;
}

inline std::string describe(const SegmentDesc& segment)
{
    std::string text = "kind " + std::to_string(int(segment.kind)) + ", ratio " + std::to_string(segment.ratio) + " ";
    for (const Float3 vector : {segment.a, segment.b, segment.radii})
        formatVec3(text, vector);
    return text;
}

inline Double3 normalised(const SegmentDesc& segment, Double3 point)
{
    return (point - segment.a.as<double>()) / segment.radii.as<double>();
}

inline Double3 axisOf(const SegmentDesc& segment)
{
    const bool swept = segment.kind == SegmentKind::Capsule || segment.kind == SegmentKind::Cone;
    return swept ? normalised(segment, segment.b.as<double>()) : Double3{};
}

// About how many radii a point is outside the segment; negative inside.
inline double outsideBy(const SegmentDesc& segment, Double3 point)
{
    const Double3 p = normalised(segment, point), axis = axisOf(segment);
    if (segment.kind == SegmentKind::HalfEllipsoid && p.z < 0)
        return std::max(-p.z, length(p) - 1);

    const double balls = std::min(length(p) - 1, length(p - axis) - segment.endRatio());
    const double t = axis == Double3{} ? -1 : dot(p, axis) / lengthSquared(axis);
    return t < 0 || t > 1 ? balls : std::min(balls, length(p - axis * t) - (1 + t * (segment.endRatio() - 1)));
}

// The same for a box and the convex hull of the segment's balls, by a ternary search along the axis.
inline double outsideHullBy(const SegmentDesc& segment, Double3 boxMin, Double3 boxMax)
{
    const Double3 low = normalised(segment, boxMin), high = normalised(segment, boxMax), axis = axisOf(segment);
    const auto gapAt = [&](double t) {
        return length(min(max(axis * t, low), high) - axis * t) - (1 + t * (segment.endRatio() - 1));
    };
    double from = 0, to = 1;
    while (to - from > 1e-5) {
        const double third = (to - from) / 3;
        gapAt(from + third) < gapAt(to - third) ? to -= third : from += third;
    }
    return gapAt(from);
}

} // namespace kelvane::test
