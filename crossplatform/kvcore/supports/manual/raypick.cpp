/*
 * Intersects a line with model triangles and support meshes. pickPointOnTriangle takes a triangle
 * that is already known and meets its plane in the model's frame, so the point may lie outside the
 * triangle's edges. NearestHit searches whole meshes and narrows one interval of the ray's
 * parameter from call to call, so one object has to serve all the meshes that compete.
 */
#include "kvcore/supports/manual/raypick.h"

#include "kvcore/mesh/scenenode.h"
#include "kvcore/supports/manual/singularvalues.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/utils/log.h"

namespace kelvane {
namespace {

constexpr std::uint32_t kMaxSweeps = 32;

Ray transformRay(const Ray& ray, const Matrix& matrix)
{
    // Normalising changes the scale of the ray's parameter under a matrix that scales, so a
    // parameter found in one frame means nothing in another; positions are what gets carried back.
    return {transformPoint(ray.origin, matrix), normalize(transformDirection(ray.direction, matrix))};
}

// Of either sign. Unlike a cross product it is a unit vector however thin the triangle is.
Float3 planeNormal(const Triangle& triangle)
{
    const Float3 a = triangle[1] - triangle[0], b = triangle[2] - triangle[0];
    SingularValueDecomposition decomposition(3, 2, kMaxSweeps);
    // The two edges are the columns of a 3 by 2 matrix, given row by row. Its third left singular
    // vector is perpendicular to both.
    decomposition.solve(std::array{a.x, b.x, a.y, b.y, a.z, b.z});
    float normal[3];
    decomposition.uColumn(2, normal);
    return Float3::load(normal);
}

// A ray that lies in the plane meets it at its origin.
std::optional<SurfacePoint> intersectTrianglePlane(const Triangle& triangle, const Ray& ray)
{
    const Float3 normal = planeNormal(triangle);
    const float approach = dot(normal, ray.direction);
    const float height = dot(normal, ray.origin) - dot(normal, triangle[0]);
    if (approach == 0 && height != 0)
        return std::nullopt;
    const float t = approach == 0 ? 0 : -height / approach;
    // Flipping the plane's normal negates height and approach alike, so t does not depend on its
    // sign. The normal returned does need a side, and takes it from the triangle's winding.
    return SurfacePoint{ray.origin + ray.direction * t, normalize(faceNormal(triangle[0], triangle[1], triangle[2]))};
}

// From either side.
std::optional<float> intersectLineTriangle(const Ray& ray, const Triangle& triangle)
{
    const Float3 e1 = triangle[1] - triangle[0], e2 = triangle[2] - triangle[0], offset = ray.origin - triangle[0];
    const Float3 normal = cross(e1, e2);
    const float facing = dot(ray.direction, normal);
    const float sign = facing > 0 ? 1 : -1;
    const float b1 = sign * dot(ray.direction, cross(offset, e2));
    const float b2 = sign * dot(ray.direction, cross(e1, offset));
    // b1 and b2 are barycentric weights times the size of facing, so nothing is divided before the
    // hit is certain. For corners (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25, 0.25, 5)
    // straight down, facing is -1, both weights are 0.25 and t is 5. Points on an edge count; a
    // triangle seen edge-on does not.
    if (facing != 0 && b1 >= 0 && b2 >= 0 && b1 + b2 <= sign * facing)
        return -dot(offset, normal) / facing;
    return std::nullopt;
}

// Whether the ray passes through the box, a little widened, between two values of its parameter.
bool passesThrough(const Ray& ray, const Box& box, float after, float before)
{
    constexpr float kSlackMm = 0.01f;
    for (int axis = 0; axis < 3; ++axis) {
        const float low = box.min[axis] - kSlackMm - ray.origin[axis];
        const float high = box.max[axis] + kSlackMm - ray.origin[axis];
        const float speed = ray.direction[axis];
        if (speed != 0) {
            // A negative speed meets the high side first, hence the min and max.
            after = std::max(after, std::min(low / speed, high / speed));
            before = std::min(before, std::max(low / speed, high / speed));
        } else if (low > 0 || high < 0) {
            return false;
        }
    }
    return after <= before;
}

} // namespace

std::optional<SurfacePoint> pickPointOnTriangle(const SceneNode& model, std::uint32_t triangle, const Ray& ray)
{
    const auto mesh = model.triangleMesh();
    const Matrix toParent = model.localMatrix();
    const Matrix toModel = matrixInverse(toParent);
    const auto hit = mesh && triangle < mesh->triangleCount()
                         ? intersectTrianglePlane(mesh->triangle(triangle), transformRay(ray, toModel))
                         : std::nullopt;
    if (!hit) {
        logVerbose("ModelMesh::pick() returned nothing");
        return std::nullopt;
    }
    // The inverse transpose keeps the normal square to a surface that is stretched along one axis.
    return SurfacePoint{transformPoint(hit->position, toParent),
                        normalize(transformDirection(hit->normal, matrixTranspose(toModel)))};
}

NearestHit::NearestHit(const Ray& ray, Float4 clipPlane) : ray_(ray)
{
    const float approach = dot(clipPlane.xyz(), ray.direction);
    const float height = dot(clipPlane.xyz(), ray.origin) + clipPlane.w;
    // Along the ray the plane's value is height + approach * t, which must stay negative. For the
    // plane z = 3 facing up and a ray going down from z = 10, height is 7 and approach -1, so hits
    // count after t = 7.
    if (approach != 0)
        (approach > 0 ? before_ : after_) = -height / approach;
}

std::optional<std::uint32_t> NearestHit::pickMeshTriangle(const SupportMesh& mesh, bool tipsOnly)
{
    if (!passesThrough(ray_, mesh.bounds, after_, before_))
        return std::nullopt;

    std::optional<std::uint32_t> nearest;
    // Triangles are walked from index 0, so tipsOnly relies on the tips standing first in the
    // mesh.
    const std::size_t count = mesh.getIndexCount(tipsOnly) / 3;
    for (std::uint32_t triangle = 0; triangle < count; ++triangle) {
        // The comparisons are strict, so of two hits at the same distance the earlier one stays.
        if (const auto t = intersectLineTriangle(ray_, mesh.triangle(triangle)); t && *t > after_ && *t < before_) {
            before_ = *t;
            nearest = triangle;
        }
    }
    return nearest;
}

} // namespace kelvane
