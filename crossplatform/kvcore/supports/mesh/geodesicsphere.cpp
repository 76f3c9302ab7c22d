/*
 * Builds spheres by splitting the faces of a seed solid in four, round after round, and pushing
 * the vertices out to unit length. The finished sphere is then cut along the equator and put in
 * order, so that a half or the equator's ring is one run of vertices or faces. These last steps
 * depend on each other: sorting finds where the equator begins, and dividing the faces into halves
 * relies on that and on the cut. Callers who only need a certain fineness share five spheres that
 * are built on demand.
 */
#include "kvcore/supports/mesh/geodesicsphere.h"

#include "kvcore/utils/box.h"

#include <algorithm>
#include <numbers>
#include <numeric>
#include <unordered_map>

namespace kelvane {
namespace {

using Face = GeodesicSphere::Face;

// -1 below the equator, 0 on it and 1 above.
int sideOf(Double3 vertex)
{
    constexpr double kTolerance = 1e-4;
    return (vertex.z > kTolerance) - (vertex.z < -kTolerance);
}

void seedIcosahedron(GeodesicSphere& sphere)
{
    // These corners are not of unit length yet; the first round of subdivision sees to that. Four
    // of them lie on the equator, and the solid is symmetric about it, as splitAtEquator needs.
    constexpr double t = std::numbers::phi;
    sphere.vertices = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                       {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    sphere.faces = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                    {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                    {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
}

void seedOctahedron(GeodesicSphere& sphere)
{
    sphere.vertices = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    sphere.faces = {{0, 4, 2}, {0, 2, 5}, {0, 3, 4}, {0, 5, 3}, {1, 2, 4}, {1, 5, 2}, {1, 4, 3}, {1, 3, 5}};
}

// Gives both faces of an edge the same new vertex in its middle.
class Midpoints {
public:
    explicit Midpoints(std::vector<Double3>& vertices) : vertices_(vertices) {}

    std::uint32_t of(std::uint32_t a, std::uint32_t b)
    {
        // The smaller index goes first, because the two faces of an edge name its ends in opposite
        // order: (7, 3) and (3, 7) must give the same key.
        const std::uint64_t edge = std::uint64_t(std::min(a, b)) << 32 | std::max(a, b);
        const auto [entry, isNew] = indices_.try_emplace(edge, std::uint32_t(vertices_.size()));
        if (isNew)
            vertices_.push_back((vertices_[a] + vertices_[b]) / 2);
        return entry->second;
    }

private:
    std::vector<Double3>& vertices_;
    std::unordered_map<std::uint64_t, std::uint32_t> indices_;
};

void subdivide(GeodesicSphere& sphere)
{
    Midpoints midpoints(sphere.vertices);
    std::vector<Face> quarters;
    quarters.reserve(4 * sphere.faces.size());
    for (const auto [a, b, c] : sphere.faces) {
        // The four parts keep the winding of their face. An icosahedron's 20 faces become 80 after
        // one round and 320 after two.
        const std::uint32_t ab = midpoints.of(a, b), bc = midpoints.of(b, c), ca = midpoints.of(c, a);
        quarters.insert(quarters.end(), {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}});
    }
    sphere.faces = std::move(quarters);
    for (Double3& vertex : sphere.vertices)
        vertex = normalize(vertex);
}

// The sphere is its own mirror image in the equator, so a face that crosses it has one corner on it and the middle of
// the opposite edge too.
void splitAtEquator(GeodesicSphere& sphere)
{
    Midpoints midpoints(sphere.vertices);
    // The count is taken before the loop, so the halves appended below are not visited again. The
    // face is copied because its slot is overwritten and the vector may reallocate.
    for (std::size_t index = 0, count = sphere.faces.size(); index < count; ++index) {
        const Face face = sphere.faces[index];
        for (int corner = 0; corner < 3; ++corner) {
            const std::uint32_t a = face[corner], b = face[(corner + 1) % 3], c = face[(corner + 2) % 3];
            // Negative only if b and c lie on opposite sides. Corner a is then on the equator,
            // which makes the product 0 for the other two edges, so a face is cut at most once.
            if (sideOf(sphere.vertices[b]) * sideOf(sphere.vertices[c]) >= 0)
                continue;
            const std::uint32_t middle = midpoints.of(b, c);
            sphere.vertices[middle] = normalize(sphere.vertices[middle]);
            sphere.faces[index] = {a, b, middle};
            sphere.faces.push_back({a, middle, c});
        }
    }
}

void sortVertices(GeodesicSphere& sphere)
{
    const std::vector<Double3> unsorted = sphere.vertices;
    const auto side = [&](std::uint32_t index) { return sideOf(unsorted[index]); };

    std::vector<std::uint32_t> order(unsorted.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, {}, [&](std::uint32_t index) { return unsorted[index].z; });

    // Searching by side works because the order by z already puts -1, 0 and 1 in sequence. Sorting
    // the ring by angle does not disturb that.
    const auto begin = std::ranges::lower_bound(order, 0, {}, side), end = std::ranges::upper_bound(order, 0, {}, side);
    std::ranges::sort(begin, end, {}, [&](std::uint32_t i) { return std::atan2(unsorted[i].y, unsorted[i].x); });
    sphere.equatorBegin = std::uint32_t(begin - order.begin());
    sphere.equatorEnd = std::uint32_t(end - order.begin());

    // The inverse of `order`, from old index to new: an order of {2, 0, 1} gives {1, 2, 0}.
    std::vector<std::uint32_t> newIndex(order.size());
    for (std::uint32_t index = 0; index < order.size(); ++index) {
        sphere.vertices[index] = unsorted[order[index]];
        newIndex[order[index]] = index;
    }
    for (Face& face : sphere.faces)
        face = {newIndex[face[0]], newIndex[face[1]], newIndex[face[2]]};
}

void putLowerFacesFirst(GeodesicSphere& sphere)
{
    // After the cut no face has corners on both sides, so its lowest index alone decides.
    const auto isLower = [&](const Face& face) { return std::ranges::min(face) < sphere.equatorBegin; };
    sphere.lowerFaceCount =
        std::uint32_t(std::stable_partition(sphere.faces.begin(), sphere.faces.end(), isLower) - sphere.faces.begin());
}

Float3 meanFaceExtentOf(const GeodesicSphere& sphere)
{
    Double3 sum;
    for (const Face& face : sphere.faces) {
        Box box;
        for (const std::uint32_t index : face)
            box.add(sphere.vertices[index].as<float>());
        sum += box.size().as<double>();
    }
    return (sum / double(sphere.faces.size())).as<float>();
}

template <int Level>
const GeodesicSphere& detailSphere()
{
    // Built once, on the first call for its level, even if several threads ask together; the
    // reference stays good until the program exits.
    static const GeodesicSphere sphere(GeodesicSphere::Seed::Icosahedron, Level);
    return sphere;
}

} // namespace

GeodesicSphere::GeodesicSphere(Seed seed, int level)
{
    (seed == Seed::Icosahedron ? seedIcosahedron : seedOctahedron)(*this);
    for (int round = 0; round <= level; ++round)
        subdivide(*this);
    // Measured before the cut, so that the halved faces at the equator do not lower the mean.
    meanFaceExtent = meanFaceExtentOf(*this);

    splitAtEquator(*this);
    sortVertices(*this);
    putLowerFacesFirst(*this);
}

const GeodesicSphere& sphereForDetail(Float3 radii, float detail)
{
    // Holds functions and not spheres, so that only the level that is asked for gets built.
    constexpr std::array kSpheres = {detailSphere<0>, detailSphere<1>, detailSphere<2>, detailSphere<3>,
                                     detailSphere<4>};
    constexpr float kCoarsestFaceAngle = 0.396333f;

    const float wantedAngle = detail / std::max({std::abs(radii.x), std::abs(radii.y), std::abs(radii.z)});
    std::size_t level = 0;
    // Each level halves the angle. A detail of 0.1 on a largest radius of 1 passes 0.396 and 0.198
    // and stops at 0.099, level 2. The negated comparison sends a NaN, as from 0 / 0, to the
    // finest level, which also serves when no level is fine enough.
    for (float angle = kCoarsestFaceAngle; level + 1 < kSpheres.size() && !(wantedAngle >= angle); angle /= 2)
        ++level;
    return kSpheres[level]();
}

} // namespace kelvane
