// Fills a fresh mesh from a stream. After a failure the mesh is partly filled and only good for discarding.
#pragma once

#include "kvcore/mesh/mesh.h"
#include "kvcore/utils/progress.h"
#include "kvcore/utils/streams.h"

#include <kelvane/records/model.h>

namespace kelvane {

enum class MeshFormat : std::uint8_t { Stl = 1, Raw = 2 };

// A raw mesh has been through all of this before it was saved, and is taken as it is.
struct LoadOptions {
    bool smooth = false; // shared vertices with averaged normals, in place of three flat ones for each triangle
    bool repair = true;
    bool gpuBuffer = true; // made here unless the caller makes it in a step of its own
};

struct LoadInfo {
    double scale = 1.0; // what an absurdly large mesh was multiplied by
    LengthUnit unit = LengthUnit::Unknown;
};

// On success the mesh has at least one triangle, its bounds, its GPU buffer if the options ask for it and, if it wants
// them, its hull points and centre of mass.
Status load(TriangleMesh& mesh, iStreamForRead& stream, MeshFormat format, LoadOptions options, LoadInfo& info,
            ProgressRange progress = {});

} // namespace kelvane
