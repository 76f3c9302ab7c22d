// What a ray from the cursor meets. Rays are whole lines here: a hit may lie behind the origin.
#pragma once

#include "kvcore/utils/vector.h"

#include <cfloat>
#include <optional>

namespace kelvane {

class SceneNode;
class SupportMesh;

struct Ray {
    Float3 origin;
    Float3 direction; // of unit length
};

struct SurfacePoint {
    Float3 position;
    Float3 normal; // of unit length
};

// Where the ray meets the plane of one triangle of a model, in the frame of the node's parent.
std::optional<SurfacePoint> pickPointOnTriangle(const SceneNode& model, std::uint32_t triangle, const Ray& ray);

// Keeps the nearest hit over a number of meshes, among the points on the negative side of a plane. A plane that is
// parallel to the ray hides nothing.
class NearestHit {
public:
    NearestHit(const Ray& ray, Float4 clipPlane);

    // The triangle, if the part of the mesh that is shown has one nearer than every hit so far.
    std::optional<std::uint32_t> pickMeshTriangle(const SupportMesh& mesh, bool tipsOnly);

private:
    Ray ray_;
    float after_ = -FLT_MAX; // the open interval of the ray's parameter in which a hit counts
    float before_ = FLT_MAX;
};

} // namespace kelvane
