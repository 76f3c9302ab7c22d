/*
 * Turns a stream into an indexed mesh that is measured and, if asked, uploaded. The STL path hands
 * the triangles it reads to a callback that either appends them flat or welds their corners, then
 * fixes, measures, repairs and reorders the mesh in place, so its steps rely on the bounds and
 * positions left by earlier ones. The raw path only reads and measures. Both meet again in load
 * for the last checks.
 */
#include "kvcore/mesh/load.h"

#include "kvcore/mesh/face.h"
#include "kvcore/mesh/gpubuffer.h"
#include "kvcore/mesh/idtable.h"
#include "kvcore/mesh/measure.h"
#include "kvcore/mesh/optimize.h"
#include "kvcore/mesh/outofbounds.h"
#include "kvcore/mesh/rawmesh.h"
#include "kvcore/mesh/repair.h"
#include "kvcore/mesh/stlreader.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

// Shares of the progress: reading the file, and the part of that which is spent in the stream.
constexpr double kReadingShare = 0.85;
// For STL the stream thus ends at 0.85 * 0.8 = 0.68 of the whole, and measuring fills the rest up
// to 0.85.
constexpr double kStreamShare = 0.8;

// Below this the faces round a vertex cancel out.
constexpr double kMinSquaredNormal = 0.0001;

template <class AddTriangle>
Status readStl(TriangleMesh& mesh, iStreamForRead& stream, LengthUnit& unit, ProgressRange progress, AddTriangle add)
{
    const auto reserve = [&](std::uint32_t triangleCount) {
        // Up to 1431655765 triangles, the corners can still be numbered in 32 bits.
        if (triangleCount > UINT32_MAX / 3)
            return kOutOfMemory;
        // With a little room for the repair, which would otherwise have to copy everything to fill one hole.
        const std::size_t corners = std::size_t(3) * triangleCount;
        mesh.vertices.reserve(corners + corners / 64);
        mesh.indices.reserve(corners + corners / 64);
        return kOk;
    };
    const auto addIfFinite = [&](const Triangle& triangle) {
        // Turned away here, a NaN or infinite corner never reaches the callback, so welding needs
        // no check of its own.
        if (!isFinite(triangle[0]) || !isFinite(triangle[1]) || !isFinite(triangle[2]))
            return KV_FAIL_AS("operator ()", kInvalidMesh);
        add(triangle);
        return kOk;
    };
    return StlReader::read(stream, unit, {reserve, addIfFinite}, progress);
}

Status loadStlFlat(TriangleMesh& mesh, iStreamForRead& stream, LengthUnit& unit, ProgressRange progress)
{
    KV_CHECK(readStl(mesh, stream, unit, progress, [&](const Triangle& next) { appendFlatTriangle(mesh, next); }));
    return kOk;
}

Status loadStlSmooth(TriangleMesh& mesh, iStreamForRead& stream, LengthUnit& unit, ProgressRange progress)
{
    // An id from this table doubles as an index into mesh.vertices, so both must start empty and
    // grow together.
    IdTable<Float3> positions;
    IdTable<Face> faces;
    const auto weld = [&](Float3 position) {
        const auto [index, isNew] = positions.insert(position);
        if (isNew)
            mesh.vertices.push_back({position});
        return index;
    };
    const auto addWelded = [&](const Triangle& triangle) {
        // Welding comes first, so a face dropped below can leave vertices that no index names.
        // Corners 5, 2, 9 after 2, 5, 9 count as a repeat, and the first keeps its winding.
        const Face face = {weld(triangle[0]), weld(triangle[1]), weld(triangle[2])};
        if (!isDegenerate(face) && faces.insert(sortedCorners(face)).isNew)
            mesh.indices.insert(mesh.indices.end(), face.begin(), face.end());
    };
    KV_CHECK(readStl(mesh, stream, unit, progress, addWelded));
    return kOk;
}

// Larger triangles weigh more.
void computeSmoothNormals(TriangleMesh& mesh)
{
    std::vector<Float3> sums(mesh.vertices.size());
    for (std::size_t number = 0; number < mesh.triangleCount(); ++number) {
        const auto [a, b, c] = mesh.triangle(number);
        for (std::size_t corner = 0; corner < 3; ++corner)
            sums[mesh.indices[3 * number + corner]] += faceNormal(a, b, c);
    }
    // A vertex that no face uses has a zero sum, which gives no direction, and so gets the fixed
    // one too.
    for (std::size_t i = 0; i < sums.size(); ++i)
        mesh.vertices[i].normal =
            packDirection(lengthSquared(sums[i].as<double>()) < kMinSquaredNormal ? Float3{0, 0, -1} : sums[i]);
}

Status loadStl(TriangleMesh& mesh, iStreamForRead& stream, LoadOptions options, LoadInfo& info, ProgressRange progress)
{
    const auto read = options.smooth ? loadStlSmooth : loadStlFlat;
    KV_PROPAGATE(read(mesh, stream, info.unit, progress.between(0, kReadingShare * kStreamShare)));
    if (mesh.indices.empty())
        return kInvalidMesh;

    // The fix reads these bounds, and the hull points must follow it to hold the coordinates it
    // leaves.
    computeMeshBounds(mesh);
    info.scale = fixOutOfBounds(mesh);
    if (mesh.wantsHullPoints)
        updateHullPoints(mesh);
    // Waits for the fix, because the length compared with kMinSquaredNormal depends on the scale.
    // Flat triangles got their normals when they were appended.
    if (options.smooth)
        computeSmoothNormals(mesh);
    reportProgress(progress, kReadingShare);

    if (options.repair)
        repairMesh(mesh, progress.between(kReadingShare, 1));
    optimizeForRendering(mesh);
    // The repair may have added vertices since the first measurement.
    computeMeshBounds(mesh);
    reportProgress(progress, 1);
    return kOk;
}

Status loadRaw(TriangleMesh& mesh, iStreamForRead& stream, ProgressRange progress)
{
    KV_PROPAGATE(loadRawBinary(mesh, stream, progress.between(0, kReadingShare)));
    computeMeshBounds(mesh);
    if (mesh.wantsHullPoints)
        updateHullPoints(mesh);
    return kOk;
}

} // namespace

Status load(TriangleMesh& mesh, iStreamForRead& stream, MeshFormat format, LoadOptions options, LoadInfo& info,
            ProgressRange progress)
{
    // The raw path sets neither field, so it reports scale 1 and an unknown unit even if the
    // caller reuses info.
    info = {};
    switch (format) {
    case MeshFormat::Stl: KV_CHECK(loadStl(mesh, stream, options, info, progress)); break;
    case MeshFormat::Raw: KV_PROPAGATE(loadRaw(mesh, stream, progress)); break;
    default: return kUnknownMeshFormat;
    }
    if (mesh.indices.empty())
        return KV_FAIL(kInvalidMesh);

    // Needs the final triangles, and the bounds to fall back on.
    if (mesh.wantsHullPoints)
        updateCenterOfMass(mesh);
    if (options.gpuBuffer)
        KV_CHECK(createGpuBuffer(mesh));
    return kOk;
}

} // namespace kelvane
