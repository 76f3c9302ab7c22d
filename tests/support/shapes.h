// Closed test solids, wound so that (b - a) x (c - a) points outwards, in the engine's model coordinates: as triangle
// lists, as meshes, as nodes of a scene and as STL files. Free of GoogleTest, so that benchmarks can use them too.
#pragma once

#include "kvcore/mesh/modelmesh.h"
#include "kvcore/mesh/scene.h"

#include <string>
#include <string_view>

namespace kelvane::test {

using Triangles = std::vector<Triangle>;

Triangles box(Float3 min, Float3 max);

// Has about `triangleCount` triangles, and a vertex at each pole.
Triangles sphere(Float3 center, float radius, int triangleCount = 2000);

// Both stand upright on the point `base`.
Triangles cylinder(Float3 base, float radius, float height, int sides = 48);
Triangles tube(Float3 base, float innerRadius, float outerRadius, float height, int sides = 48);

// The one surface of the boxes' union, without faces inside it.
Triangles unionOfBoxes(const std::vector<Box>& boxes);

// A top and four legs, all of the given thickness, that fill the box.
Triangles table(Float3 min, Float3 max, float thickness);

Triangles transformed(Triangles triangles, const Matrix& matrix);
// Wound the other way: joined to a larger solid, this makes a cavity.
Triangles insideOut(Triangles triangles);
Triangles joined(Triangles first, const Triangles& second);

// Counter-clockwise about the axis, seen from its tip.
Matrix rotation(Float3 axis, double degrees);

// Positive for a closed surface wound outwards.
double enclosedVolume(const Triangles& triangles);
// Whether every edge is run exactly as often in one direction as in the other.
bool isClosed(const Triangles& triangles);

Triangles trianglesOf(const TriangleMesh& mesh);

// With bounds, hull points and centre of mass, but neither repaired nor reordered.
std::shared_ptr<ModelMesh> modelMesh(const Triangles& triangles);

std::shared_ptr<SceneNode> addModel(Scene& scene, const Triangles& triangles, const Matrix& transform = {},
                                    std::uint8_t modelId = 1);

// Files that load as exactly these triangles: they undo beforehand the mirroring in y that loading applies.
std::string binaryStl(const Triangles& triangles, std::string_view header = "");
std::string textStl(const Triangles& triangles);

} // namespace kelvane::test
