/*
 * Builds the control points of the warp from a calibration grid and offers the operations around
 * it: inverting it for a point or a rectangle, and bounding a warped box. The constructor without
 * a build size, and with it unwarpRect, needs a published environment.
 */
#include "kvcore/config/warp.h"

#include "kvcore/config/environment.h"

#include <cstring>

namespace kelvane {

CalibrationGrid loadCalibrationGrid(const void* values)
{
    CalibrationGrid grid;
    std::memcpy(static_cast<void*>(&grid), values, sizeof grid);
    return grid;
}

bool isFinite(const CalibrationGrid& grid)
{
    return std::ranges::all_of(grid, [](Float2 point) { return isFinite(point); });
}

template <class T>
BasicQuadraticWarp<T>::BasicQuadraticWarp(const CalibrationGrid& grid, Double2 voxelsPerMm)
    : BasicQuadraticWarp(grid, voxelsPerMm, environment().buildSize().xy())
{
}

template <class T>
BasicQuadraticWarp<T>::BasicQuadraticWarp(const CalibrationGrid& grid, Double2 voxelsPerMm, Double2 buildSize)
{
    // The plate in voxels. With 100 mm at 10 voxels per mm it is 1000 and the offset 500, so the
    // fractions 0, 0.5 and 1 become -500, 0 and 500.
    const Vector2<T> plate = (buildSize * voxelsPerMm).as<T>();
    offset = plate * T(0.5);
    invScale = Vector2<T>{1, 1} / plate;
    for (std::size_t index = 0; index < grid.size(); ++index)
        control[index] = grid[index].as<T>() * plate - offset;
}

// The constructors are defined here and not in the header, so each scalar type in use must be
// instantiated here.
template struct BasicQuadraticWarp<double>;
template struct BasicQuadraticWarp<float>;

// A calibration is close to the identity, so subtracting the error converges quickly.
Float2 unwarpPoint(const QuadraticWarpF& warp, Float2 warped, float tolerance)
{
    constexpr int kRounds = 16;
    Float2 point = warped;
    // If the warp adds 3, a target of 10 first gives an error of 3, then 7 fits exactly. After the
    // last round the point is returned even if it is still outside the tolerance.
    for (int round = 0; round < kRounds; ++round) {
        const Float2 error = warp(point) - warped;
        if (std::abs(error.x) <= tolerance && std::abs(error.y) <= tolerance)
            break;
        point -= error;
    }
    return point;
}

Box warpBounds(const QuadraticWarp& warp, Double3 voxelsPerMm, const Box& box)
{
    Box warped;
    // The warp leaves z alone, so four corners do, as long as they cover both heights.
    for (const int corner : {0b000, 0b001, 0b110, 0b111}) {
        const Double3 voxel = box.corner(corner).as<double>() * voxelsPerMm;
        const Double2 moved = warp(voxel.xy());
        warped.add(Double3{moved.x, moved.y, voxel.z}.as<float>());
    }
    const auto toMm = [&](Float3 voxel) { return (voxel.as<double>() / voxelsPerMm).as<float>(); };
    return {toMm(warped.min), toMm(warped.max)};
}

Rect unwarpRect(const Rect& voxels, const CalibrationGrid& grid, Double2 voxelsPerMm)
{
    const QuadraticWarpF warp(grid, voxelsPerMm);
    // The negative factor reverses the order, so max yields the new min: with an identity warp and
    // 10 voxels per mm, 10 to 30 becomes -3 to -1.
    const Float2 toModel = (Double2{-1, -1} / voxelsPerMm).as<float>();
    return {unwarpPoint(warp, voxels.max) * toModel, unwarpPoint(warp, voxels.min) * toModel};
}

} // namespace kelvane
