/*
 * Turns a ring's contour into its finished mesh. buildRing takes a contour already in voxels,
 * while restoreRing first carries a stored one there through the model's transform and the
 * calibration warp. Both then go through fillMesh, which builds the solid, shades it and swaps it
 * into the ring, and they attach the contour only after that has succeeded.
 */
#include "kvcore/supports/rings/ringbuilder.h"

#include "kvcore/config/environment.h"
#include "kvcore/config/warp.h"
#include "kvcore/mesh/gpubuffer.h"
#include "kvcore/mesh/optimize.h"
#include "kvcore/supports/rings/ringsupportmesh.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

// Requires a vertex of its own for every index, in their order.
void clampAndFlatShade(TriangleMesh& mesh)
{
    const Float3 half = (environment().buildSize() / 2).as<float>();
    for (VertexPositionNormal& vertex : mesh.vertices)
        vertex.position = min(max(vertex.position, -half), half);
    // Normals follow the clamping because it can move corners and so tilt a face.
    for (std::size_t first = 0; first < mesh.vertices.size(); first += 3) {
        VertexPositionNormal* corners = &mesh.vertices[first];
        corners[0].normal = corners[1].normal = corners[2].normal =
            packDirection(faceNormal(corners[0].position, corners[1].position, corners[2].position));
    }
    computeMeshBounds(mesh);
}

Status fillMesh(SupportMesh& ring, std::vector<Float3> contour, const SupportsSettings& settings,
                const RingSupportParameters& parameters)
{
    KV_PROPAGATE(checkRingParameters(parameters));
    RingSupportMesh solid;
    KV_PROPAGATE(solid.build(std::move(contour), settings, parameters));

    // Everything up to the swap happens in this local mesh, so an earlier failure leaves the ring
    // untouched.
    TriangleMesh mesh(ring.visualKind);
    mesh.vertices = std::move(solid.vertices);
    mesh.indices = std::move(solid.indices);
    // The finite check has to precede the clamping, which would turn an infinite coordinate into
    // one on the border of the build volume.
    finalizeFlatNormals(mesh, settings, false);
    // Far from the plate the calibration has no inverse.
    if (!std::ranges::all_of(mesh.vertices, [](const auto& vertex) { return isFinite(vertex.position); }))
        return kInvalidArg;
    clampAndFlatShade(mesh);
    optimizeForRendering(mesh);
    mesh.partIndexCount = std::uint32_t(mesh.indices.size());
    ring.swap(mesh);
    return createGpuBuffer(ring);
}

} // namespace

Status checkRingParameters(const RingSupportParameters& p)
{
    const std::array values{p.height,     p.overhangAngle,     p.lift,         p.flareWidth, p.simplificationTolerance,
                            p.stepHeight, p.wallSegmentLength, p.flareExponent};
    // The wall divides by stepHeight and wallSegmentLength, so zero would ask for endless steps or
    // pieces. A negative flareExponent would make the flare's share at step 0 infinite.
    const bool finite = std::ranges::all_of(values, [](float value) { return std::isfinite(value); });
    return finite && p.stepHeight > 0 && p.wallSegmentLength > 0 && p.flareExponent >= 0 ? kOk : kInvalidArg;
}

Status buildRing(SupportMesh& ring, std::vector<VertexPositionNormal> contour, const SupportsSettings& settings,
                 const RingSupportParameters& parameters)
{
    // Copied first, because the solid needs voxel positions and supportVertexPass converts the
    // contour in place.
    std::vector<Float3> voxels(contour.size());
    std::ranges::transform(contour, voxels.begin(), &VertexPositionNormal::position);
    KV_CHECK(fillMesh(ring, std::move(voxels), settings, parameters));

    supportVertexPass(contour, settings);
    ring.ringContour = std::move(contour);
    return kOk;
}

Status restoreRing(SupportMesh& ring, std::span<const VertexPositionNormal> storedContour,
                   const SupportsSettings& settings, const RingSupportParameters& parameters,
                   const ModelSliceInput& model)
{
    const Double3 density = voxelsPerMm(settings.parameters);
    const QuadraticWarp warp(loadCalibrationGrid(settings.parameters.calibrationGrid), density.xy());
    std::vector<Float3> voxels;
    for (const VertexPositionNormal& point : storedContour) {
        // Millimetres times density gives straight voxels; the warp then shifts x and y only, and
        // z passes through.
        const Double3 straight = transformPoint(point.position, model.transform).as<double>() * density;
        const Double2 warped = warpPoint(warp, straight.xy());
        voxels.push_back(Double3{warped.x, warped.y, straight.z}.as<float>());
    }
    KV_CHECK(fillMesh(ring, std::move(voxels), settings, parameters));

    // The untransformed points are kept, so restoring again starts from the same data.
    // storedContour must not view ring.ringContour itself, as assign cannot read from its own
    // vector.
    ring.ringContour.assign(storedContour.begin(), storedContour.end());
    ring.contourTag = ring.ringModelId = model.modelId;
    return kOk;
}

} // namespace kelvane
