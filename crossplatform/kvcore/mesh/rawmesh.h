// The engine's own mesh file: a small header, then the vertex and index arrays as they lie in memory.
// Version 1 is written and read. Version 0, with three floats for a normal, is still read.
#pragma once

#include "kvcore/mesh/mesh.h"
#include "kvcore/utils/progress.h"
#include "kvcore/utils/streams.h"

namespace kelvane {

// A block of 4 GiB or more does not fit the header: kBounds, with nothing written.
Status saveRawBinary(const VisualElement& mesh, iStreamForWrite& stream, ProgressRange progress = {});

// Fills the mesh's two arrays and nothing else. On success every position is finite and every index names a vertex.
Status loadRawBinary(TriangleMesh& mesh, iStreamForRead& stream, ProgressRange progress = {});

} // namespace kelvane
