// Questions about a mesh under a transform. They are answered from its hull points, never from all its vertices.
#pragma once

#include "kvcore/mesh/mesh.h"
#include "kvcore/utils/matrix.h"

namespace kelvane {

// The hull point that the matrix takes lowest, in the mesh's own coordinates: the first of equals, or the origin.
Float3 lowestPoint(const TriangleMesh& mesh, const Matrix& matrix);

// -FLT_MAX for a mesh without hull points.
float maxTransformedZ(const TriangleMesh& mesh, const Matrix& matrix);

// A point exactly on a face of the printer's build volume is inside.
bool exceedsBuildVolume(const TriangleMesh& mesh, const Matrix& matrix);

// A mesh without hull points answers with its transformed box.
Box transformedBounds(const TriangleMesh& mesh, const Matrix& matrix);

} // namespace kelvane
