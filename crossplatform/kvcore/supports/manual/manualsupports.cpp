/*
 * Places, previews and removes one support at a time along a ray. Adding and previewing share
 * placeUnderCursor, which clears the old preview, picks the surface point and hands it to the
 * builder in voxels; they differ in the Placement and in how a failure is reported. Removal tests
 * trees, rings and lattice with one NearestHit, then takes the winner out of the mesh list and out
 * of the place it came from.
 */
#include "kvcore/supports/manual/manualsupports.h"

#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/supportscontext.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

Float3 voxelOfScenePoint(const SupportsBuilder& builder, Float3 position)
{
    // The position is transformed as a direction because a turn about the origin has no shift to
    // apply.
    return builder.supportVoxelFromMm(transformDirection(position, kHalfTurn));
}

// The point that was picked, not the voxel it went to: loading takes it to the voxels the same way again.
ModelAnchor anchorOn(const SceneNode& model, const SurfacePoint& surface)
{
    // The pick is in the frame of the node's parent; the inverse puts the anchor's position in the
    // model's own coordinates, which still hold after the node is moved.
    const Matrix toModel = matrixInverse(model.localMatrix());
    return {model.modelId, PointKind::Manual, transformPoint(surface.position, toModel),
            normalize(transformDirection(surface.normal, toModel))};
}

Status placeManualSupport(SupportsBuilder& builder, const SceneNode& model, const SurfacePoint& surface,
                          const SupportsParameters& parameters, Placement placement)
{
    // Has to come first, because the steepness limit and the conversions to voxels below are read
    // from the builder. The parameters stay adopted even when the surface is then refused.
    KV_CHECK_AS("manualAddSupport", builder.adoptParameters(parameters));
    if (surface.normal.z > builder.limits().manualLimit)
        return kSurfaceTooSteep;

    const Float3 position = voxelOfScenePoint(builder, surface.position);
    const sSupportPoint point{position, normalize(builder.supportDirection(surface.normal)), anchorOn(model, surface)};
    return builder.buildSupport(point, placement) ? kOk : kFail;
}

void showFailedPreview(SupportsBuilder& builder, const SurfacePoint& surface)
{
    const float radius = builder.parameters().headLength;
    // The centre lies one radius out along the normal, so the head touches the picked point: with
    // a headLength of 0.5 it is 0.5 mm off the surface. Scaling the radius by the voxels per
    // millimetre keeps the head round in the scene where voxels are not cubes.
    const Float3 centre = voxelOfScenePoint(builder, surface.position + surface.normal * radius);
    const sSupportsGraphEdge head{SegmentDesc::ellipsoid(centre, builder.limits().voxelsPerMm * radius), EdgeRole::Tip};
    if (isFinite(centre))
        builder.graph().setPreview(SupportKind::FailedPreview, {&head, 1});
}

Status placeUnderCursor(SupportsContext& context, const SceneNode& model, std::uint32_t triangle,
                        const SupportsParameters& parameters, const Ray& ray, Placement placement)
{
    // Done before anything can return, so the previous preview also goes when the ray misses or a
    // real support takes its place.
    removeSupportPreview(context);
    const auto surface = pickPointOnTriangle(model, triangle, ray);
    if (!surface)
        return kFalse;

    const Status result = placeManualSupport(*context.builder, model, *surface, parameters, placement);
    if (failed(result) && placement == Placement::Preview)
        showFailedPreview(*context.builder, *surface);
    return result;
}

struct SupportHit {
    const SupportMesh* mesh = nullptr;
    std::optional<EdgeRef> edge; // of a tree
};

SupportHit findSupportOnRay(const SupportsContext& context, NearestHit nearest, bool tipsOnly)
{
    // NearestHit answers only for a hit nearer than those before it, so the last assignment is the
    // right one: a tree at 40 stands against a ring at 55 but gives way to a lattice at 30.
    SupportHit hit;
    const auto trees = context.builder->graph().trees();
    for (std::uint32_t tree = 0; tree < trees.size(); ++tree) {
        const SupportMesh* mesh = trees[tree].mesh.get();
        if (const auto triangle = mesh ? nearest.pickMeshTriangle(*mesh, tipsOnly) : std::nullopt)
            hit = {mesh, EdgeRef{tree, mesh->edgeOfTriangle(*triangle).value()}};
    }
    for (const auto& ring : context.ringMeshes)
        if (nearest.pickMeshTriangle(*ring, tipsOnly))
            hit = {ring.get()};
    if (context.latticeMesh && nearest.pickMeshTriangle(*context.latticeMesh, tipsOnly))
        hit = {context.latticeMesh.get()};
    return hit;
}

void removeMesh(SupportMeshList& list, const SupportMesh* mesh)
{
    std::erase_if(list, [&](const auto& entry) { return entry.get() == mesh; });
}

} // namespace

Status manualAddSupport(SupportsContext& context, const SceneNode& model, std::uint32_t triangle,
                        const SupportsParameters& parameters, const Ray& ray)
{
    const Status result = placeUnderCursor(context, model, triangle, parameters, ray, Placement::Real);
    if (result == kOk)
        context.recomputeBounds();
    else if (failed(result)) // a click in a poor place is an everyday event
        logFailure(KV_SITE(__func__), result, verboseLevel());
    return result;
}

Status previewManualSupport(SupportsContext& context, const SceneNode& model, std::uint32_t triangle,
                            const SupportsParameters& parameters, const Ray& ray)
{
    return placeUnderCursor(context, model, triangle, parameters, ray, Placement::Preview);
}

void removeSupportPreview(SupportsContext& context)
{
    if (context.builder)
        context.builder->graph().removePreview();
    std::erase_if(context.meshes, [](const auto& mesh) { return isTipsOnly(mesh->visualKind); });
}

Status manualRemoveSupport(SupportsContext& context, const Ray& ray, Float4 clipPlane, bool tipsOnly)
{
    const SupportHit hit = findSupportOnRay(context, NearestHit(ray, clipPlane), tipsOnly);
    if (!hit.mesh)
        return kFalse;

    // hit.mesh is a bare pointer. It is only compared by address from here on, so it does not
    // matter which of these steps releases the mesh.
    removeMesh(context.meshes, hit.mesh);
    if (hit.edge)
        context.builder->graph().removeLimb(*hit.edge);
    else if (hit.mesh == context.latticeMesh.get())
        context.latticeMesh.reset();
    else
        removeMesh(context.ringMeshes, hit.mesh);
    context.recomputeBounds();
    return kOk;
}

} // namespace kelvane
