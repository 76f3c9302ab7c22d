// The projector's calibration as a smooth warp of the build plane: a quadratic Bezier patch over nine control points.
// It works in voxels relative to the centre of the plate, and extrapolates beyond the plate.
#pragma once

#include "kvcore/utils/box.h"
#include "kvcore/utils/vector.h"

#include <array>

namespace kelvane {

// Three rows of three points, x varying fastest, as fractions of the build plate.
using CalibrationGrid = std::array<Float2, 9>;
static_assert(sizeof(CalibrationGrid) == 18 * sizeof(float));

inline constexpr CalibrationGrid kIdentityGrid{
    {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}}};

// From the host's eighteen floats, which need not be aligned.
CalibrationGrid loadCalibrationGrid(const void* values);

bool isFinite(const CalibrationGrid& grid);

template <class T>
struct BasicQuadraticWarp {
    Vector2<T> offset;
    Vector2<T> invScale;
    Vector2<T> control[9];

    BasicQuadraticWarp() = default;
    // For the application's build plate; throws StatusError(kFail) while there is no application.
    BasicQuadraticWarp(const CalibrationGrid& grid, Double2 voxelsPerMm);
    BasicQuadraticWarp(const CalibrationGrid& grid, Double2 voxelsPerMm, Double2 buildSize);

    Vector2<T> operator()(Vector2<T> point) const
    {
        const Vector2<T> t = (point + offset) * invScale;
        const auto blend = [](T at, Vector2<T> a, Vector2<T> b, Vector2<T> c) {
            return (1 - at) * (1 - at) * a + 2 * at * (1 - at) * b + at * at * c;
        };
        const auto row = [&](int first) { return blend(t.x, control[first], control[first + 1], control[first + 2]); };
        return blend(t.y, row(0), row(3), row(6));
    }
};

using QuadraticWarp = BasicQuadraticWarp<double>;
using QuadraticWarpF = BasicQuadraticWarp<float>;

inline Double2 warpPoint(const QuadraticWarp& warp, Double2 point)
{
    return warp(point);
}

inline Float2 warpPointF(const QuadraticWarpF& warp, Float2 point)
{
    return warp(point);
}

// The point that the warp takes to `warped`. The search ends early once it is off by no more than `tolerance` voxels.
Float2 unwarpPoint(const QuadraticWarpF& warp, Float2 warped, float tolerance = 0);

// The box around the four warped corners of a box, both in millimetres.
Box warpBounds(const QuadraticWarp& warp, Double3 voxelsPerMm, const Box& box);

struct Rect {
    Float2 min;
    Float2 max;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Takes a rectangle of warped voxels back to millimetres of the model frame, which is turned by half a turn.
Rect unwarpRect(const Rect& voxels, const CalibrationGrid& grid, Double2 voxelsPerMm);

} // namespace kelvane
