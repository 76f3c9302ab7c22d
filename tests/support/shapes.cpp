/*
 * Makes test solids as plain triangle lists in two ways: round ones by turning a profile about the
 * vertical, box-shaped ones by cutting space into cells along the boxes' faces. Both give
 * neighbouring triangles exactly equal corners, which `isClosed` relies on because it compares
 * coordinates without a tolerance. The lists can then be moved, joined and measured, and end as a
 * mesh, a scene node or the bytes of an STL file.
 */
#include "support/shapes.h"

#include "kvcore/mesh/measure.h"
#include "support/memorystream.h"

#include <charconv>
#include <map>

namespace kelvane::test {
namespace {

// The corners run counter-clockwise seen from outside. Where a side has shrunk to a point, as at a
// pole or on a cylinder's axis, only one triangle is left, so no degenerate ones get into the
// list.
void addQuad(Triangles& triangles, Float3 a, Float3 b, Float3 c, Float3 d)
{
    if (a != b)
        triangles.push_back({a, b, c});
    if (c != d)
        triangles.push_back({a, c, d});
}

// Turns a profile of (radius, height) points about the vertical. The solid lies to the left of the profile.
Triangles revolve(Float3 origin, const std::vector<Double2>& profile, int sides)
{
    // Computed once and taken modulo `sides`, so the last side ends on exactly the corners where
    // the first began. Computing the angle 2 pi anew would leave a hairline gap.
    std::vector<Double2> spokes;
    for (int side = 0; side < sides; ++side)
        spokes.push_back({std::cos(2 * kPi * side / sides), std::sin(2 * kPi * side / sides)});
    const auto at = [&](std::size_t step, int side) {
        const Double2 across = spokes[side % sides] * profile[step].x;
        return origin + Double3{across.x, across.y, profile[step].y}.as<float>();
    };

    Triangles triangles;
    for (std::size_t step = 0; step + 1 < profile.size(); ++step)
        for (int side = 0; side < sides; ++side)
            addQuad(triangles, at(step, side), at(step, side + 1), at(step + 1, side + 1), at(step + 1, side));
    return triangles;
}

// A corner's number has one bit per axis, set for the upper end. The upper x face has first = 1, u
// = 2 and v = 4, giving corners 1, 3, 7, 5; the lower one swaps u and v, giving 0, 4, 6, 2, so
// that both wind outwards.
void addBoxFace(Triangles& triangles, const Box& box, int axis, bool upper)
{
    const int first = upper ? 1 << axis : 0;
    const int u = 1 << (axis + (upper ? 1 : 2)) % 3;
    const int v = 1 << (axis + (upper ? 2 : 1)) % 3;
    addQuad(triangles, box.corner(first), box.corner(first + u), box.corner(first + u + v), box.corner(first + v));
}

// The planes of the boxes' faces along one axis, between two further ones that enclose empty space.
std::vector<float> facePlanes(const std::vector<Box>& boxes, int axis)
{
    std::vector<float> planes = {-FLT_MAX, FLT_MAX};
    for (const Box& box : boxes)
        planes.insert(planes.end(), {box.min[axis], box.max[axis]});
    std::sort(planes.begin(), planes.end());
    // Boxes that touch or align share a plane; left in twice, it would make cells of no thickness.
    planes.erase(std::unique(planes.begin(), planes.end()), planes.end());
    return planes;
}

// Mirroring alone would turn the solid inside out, so two corners change places as well. Doing
// both twice gives the first triangle back.
Triangle inFileCoordinates(const Triangle& triangle)
{
    constexpr Float3 kMirror = {1, -1, 1};
    return {triangle[0] * kMirror, triangle[2] * kMirror, triangle[1] * kMirror};
}

} // namespace

Triangles box(Float3 min, Float3 max)
{
    return unionOfBoxes({{min, max}});
}

// With b bands and 2b sides there are 4b(b - 1) triangles, since the two bands at the poles have
// one per side and the others two. The formula solves this for b and keeps it even, so a ring lies
// on the equator: 48 triangles give (1 + 7) / 4 = 2, hence 4 bands and 8 sides.
Triangles sphere(Float3 center, float radius, int triangleCount)
{
    const int bands = 2 * std::max(1, roundAway((1 + std::sqrt(1.0 + triangleCount)) / 4));
    // The poles are written with a radius of exactly 0, as `addQuad` detects them by equality and
    // sin(pi) is not quite 0 in floating point.
    std::vector<Double2> profile = {{0, -radius}};
    for (int band = 1; band < bands; ++band)
        profile.push_back({radius * std::sin(kPi * band / bands), -radius * std::cos(kPi * band / bands)});
    profile.push_back({0, radius});
    return revolve(center, profile, 2 * bands);
}

Triangles cylinder(Float3 base, float radius, float height, int sides)
{
    return revolve(base, {{0, 0}, {radius, 0}, {radius, height}, {0, height}}, sides);
}

// The profile returns to its first point, which closes the ring: out along the bottom, up, in
// along the top and down the inner wall. An inner radius of 0 gives the same triangles as
// `cylinder`.
Triangles tube(Float3 base, float innerRadius, float outerRadius, float height, int sides)
{
    return revolve(base,
                   {{innerRadius, 0}, {outerRadius, 0}, {outerRadius, height}, {innerRadius, height}, {innerRadius, 0}},
                   sides);
}

Triangles unionOfBoxes(const std::vector<Box>& boxes)
{
    const std::vector<float> xs = facePlanes(boxes, 0), ys = facePlanes(boxes, 1), zs = facePlanes(boxes, 2);
    const auto cellAt = [&](Int3 i) {
        return Box{{xs[i.x], ys[i.y], zs[i.z]}, {xs[i.x + 1], ys[i.y + 1], zs[i.z + 1]}};
    };
    // A cell never straddles a face, so it is solid if one box contains it whole. The outermost
    // cells reach to FLT_MAX and are therefore empty.
    const auto isSolid = [&](Int3 i) {
        const Box cell = cellAt(i);
        return std::any_of(boxes.begin(), boxes.end(), [&](const Box& box) {
            return min(box.min, cell.min) == box.min && max(box.max, cell.max) == box.max;
        });
    };

    Triangles triangles;
    for (Int3 i; i.z + 1 < std::ssize(zs); ++i.z)
        for (i.y = 0; i.y + 1 < std::ssize(ys); ++i.y)
            for (i.x = 0; i.x + 1 < std::ssize(xs); ++i.x)
                for (int face = 0; face < 6; ++face) {
                    Int3 neighbour = i;
                    neighbour[face / 2] += face % 2 ? 1 : -1;
                    // The order matters: a solid cell is never outermost, so its neighbour's
                    // planes exist. For an outermost cell, the neighbour's index could run off the
                    // lists.
                    if (isSolid(i) && !isSolid(neighbour))
                        addBoxFace(triangles, cellAt(i), face / 2, face % 2);
                }
    return triangles;
}

Triangles table(Float3 min, Float3 max, float thickness)
{
    std::vector<Box> boxes = {{{min.x, min.y, max.z - thickness}, max}};
    for (const Float2 x : {Float2{min.x, min.x + thickness}, Float2{max.x - thickness, max.x}})
        for (const Float2 y : {Float2{min.y, min.y + thickness}, Float2{max.y - thickness, max.y}})
            boxes.push_back({{x[0], y[0], min.z}, {x[1], y[1], max.z}});
    return unionOfBoxes(boxes);
}

// The order of the corners stays, so a matrix that mirrors turns the solid inside out.
Triangles transformed(Triangles triangles, const Matrix& matrix)
{
    for (Triangle& triangle : triangles)
        transformPoints(triangle, triangle, matrix);
    return triangles;
}

Triangles insideOut(Triangles triangles)
{
    for (Triangle& triangle : triangles)
        std::swap(triangle[1], triangle[2]);
    return triangles;
}

Triangles joined(Triangles first, const Triangles& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Rodrigues' formula, applied to each unit vector; the images are the rows, as points are
// multiplied from the left. About z by 90 degrees, the first row becomes (0, 1, 0). The axis may
// have any length but zero.
Matrix rotation(Float3 axis, double degrees)
{
    const Double3 unit = normalize(axis.as<double>());
    const double cosine = std::cos(toRadians(degrees)), sine = std::sin(toRadians(degrees));
    Matrix matrix;
    for (int row = 0; row < 3; ++row) {
        Double3 from;
        from[row] = 1;
        const Float3 to = (from * cosine + cross(unit, from) * sine + unit * (unit[row] * (1 - cosine))).as<float>();
        matrix.rows[row] = {to.x, to.y, to.z, 0};
    }
    return matrix;
}

// Sums the signed tetrahedra between the origin and each triangle. Those that face the origin
// count negative, so for a closed surface the origin's place does not matter, and a cavity is
// subtracted.
double enclosedVolume(const Triangles& triangles)
{
    double volume = 0;
    for (const auto& [a, b, c] : triangles)
        volume += dot(a.as<double>(), cross(b.as<double>(), c.as<double>())) / 6;
    return volume;
}

// Each edge adds one to its own direction and takes one from the reverse, so two neighbours wound
// alike cancel out. A missing or flipped triangle leaves a remainder. An empty list counts as
// closed.
bool isClosed(const Triangles& triangles)
{
    std::map<std::array<float, 6>, int> balance;
    for (const Triangle& triangle : triangles)
        for (int corner = 0; corner < 3; ++corner) {
            const Float3 a = triangle[corner], b = triangle[(corner + 1) % 3];
            ++balance[{a.x, a.y, a.z, b.x, b.y, b.z}];
            --balance[{b.x, b.y, b.z, a.x, a.y, a.z}];
        }
    return std::all_of(balance.begin(), balance.end(), [](const auto& edge) { return edge.second == 0; });
}

Triangles trianglesOf(const TriangleMesh& mesh)
{
    Triangles triangles;
    for (std::size_t number = 0; number < mesh.triangleCount(); ++number)
        triangles.push_back(mesh.triangle(number));
    return triangles;
}

std::shared_ptr<ModelMesh> modelMesh(const Triangles& triangles)
{
    auto mesh = std::make_shared<ModelMesh>();
    for (const Triangle& triangle : triangles)
        appendFlatTriangle(*mesh, triangle);
    computeMeshBounds(*mesh);
    updateHullPoints(*mesh);
    updateCenterOfMass(*mesh);
    return mesh;
}

std::shared_ptr<SceneNode> addModel(Scene& scene, const Triangles& triangles, const Matrix& transform,
                                    std::uint8_t modelId)
{
    auto node = scene.createNode(modelMesh(triangles));
    node->setLocalMatrix(transform);
    node->modelId = modelId;
    return node;
}

// The header is cut or padded with zeros to 80 bytes. With the count that makes 84, and each
// triangle adds 50: 12 for a zero normal, 36 for the corners and 2 for the attribute. A box of 12
// triangles takes 684 bytes.
std::string binaryStl(const Triangles& triangles, std::string_view header)
{
    std::string bytes(header);
    bytes.resize(80);
    bytes.reserve(84 + 50 * triangles.size());
    appendBytes(bytes, std::uint32_t(triangles.size()));
    for (const Triangle& triangle : triangles)
        appendBytes(bytes, Float3{}, inFileCoordinates(triangle), std::uint16_t(0));
    return bytes;
}

std::string textStl(const Triangles& triangles)
{
    // This line alone has 92 bytes, more than the 84 of a binary file without triangles.
    std::string text = "solid made for a test, with a name so long that even a file without facets is not too short\n";
    for (const Triangle& triangle : triangles) {
        text += "facet normal 0 0 0\n outer loop\n";
        for (const Float3 corner : inFileCoordinates(triangle)) {
            text += "  vertex";
            for (int axis = 0; axis < 3; ++axis) {
                // The space stays in front of the digits. `std::to_chars` writes the shortest text
                // that reads back as the same float, whatever the locale, and no terminating zero,
                // hence the end pointer.
                char digits[32] = " ";
                text.append(digits, std::to_chars(digits + 1, std::end(digits), corner[axis]).ptr);
            }
            text += '\n';
        }
        text += " endloop\nendfacet\n";
    }
    return text + "endsolid\n";
}

} // namespace kelvane::test
