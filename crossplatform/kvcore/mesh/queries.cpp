/*
 * Answers placement questions by transforming the hull points one by one and keeping an extreme or
 * testing a limit, without changing the mesh.
 */
#include "kvcore/mesh/queries.h"

#include "kvcore/config/environment.h"

namespace kelvane {
namespace {

Box transformedHull(const TriangleMesh& mesh, const Matrix& matrix)
{
    Box box;
    for (const Float3 point : mesh.hullPoints)
        box.add(transformPoint(point, matrix));
    return box;
}

} // namespace

Float3 lowestPoint(const TriangleMesh& mesh, const Matrix& matrix)
{
    Float3 lowest;
    float lowestHeight = FLT_MAX;
    for (const Float3 point : mesh.hullPoints) {
        const float height = transformPoint(point, matrix).z;
        // Equal heights do not replace the point: of 2, 1, 1 the second stays.
        if (!(height >= lowestHeight)) {
            lowest = point;
            lowestHeight = height;
        }
    }
    return lowest;
}

float maxTransformedZ(const TriangleMesh& mesh, const Matrix& matrix)
{
    return transformedHull(mesh, matrix).max.z;
}

bool exceedsBuildVolume(const TriangleMesh& mesh, const Matrix& matrix)
{
    // The volume is centred on the origin, so a side of 200 allows -100 to 100.
    const Float3 half = (environment().buildSize() * 0.5).as<float>();
    return std::any_of(mesh.hullPoints.begin(), mesh.hullPoints.end(), [&](Float3 point) {
        const Float3 placed = transformPoint(point, matrix);
        // Negated as a whole, so that a NaN coordinate counts as outside. Without hull points the
        // answer is false.
        return !(std::abs(placed.x) <= half.x && std::abs(placed.y) <= half.y && std::abs(placed.z) <= half.z);
    });
}

Box transformedBounds(const TriangleMesh& mesh, const Matrix& matrix)
{
    // The hull is preferred because a rotated box can reach further than the points inside it.
    return mesh.hullPoints.empty() ? transformAabb(mesh.bounds, matrix) : transformedHull(mesh, matrix);
}

} // namespace kelvane
