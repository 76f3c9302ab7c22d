/*
 * Turns the points left by a search into support trees, the trees into meshes and the meshes into
 * scene nodes. generateStructures maps the points to models, filters and sorts them and feeds the
 * builder. Either mesh builder then refills `meshes` from the builder's graph, and
 * addMeshesToScene shows that list together with the lattice. Rings live in a list of their own
 * and are copied into `meshes` whenever either list is renewed.
 */
#include "kvcore/supports/supportscontext.h"

#include "kvcore/config/environment.h"
#include "kvcore/mesh/scene.h"
#include "kvcore/supports/mapping/findsupportmesh.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/shapes/supportshape.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/parallel.h"

namespace kelvane {
namespace {

// Starts one record per input point, in the same order, because pointsToBuild pairs records and
// points by index. Each model is searched against the same records.
std::vector<MappingRecord> mapInputPoints(const SupportsContext& context)
{
    std::vector<MappingRecord> records;
    for (const Float3 point : context.inputPoints)
        records.push_back({context.builder->tipPositionMm(point), {0, 0, -1}});
    for (const ModelSliceInput& model : context.models)
        FindSupportMesh::searchMesh(records, model, false);
    return records;
}

// The lowest first, so that a head finds the supports below it already standing.
std::vector<sSupportPoint> pointsToBuild(const SupportsContext& context)
{
    const std::vector<MappingRecord> records = mapInputPoints(context);
    std::vector<sSupportPoint> points;
    int unmapped = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const MappingRecord& record = records[i];
        const Float3 position = context.inputPoints[i];
        // Tested first, so the model id of an unmapped record is never used as an index into
        // excludedModels. Points that are excluded or too low are dropped without being counted in
        // the warning.
        if (record.distance > kMappingDistance)
            ++unmapped;
        else if (!context.excludedModels[record.modelId] && position.z >= context.builder->limits().minPointLevel)
            points.push_back(
                {.position = position,
                 .anchor = {record.modelId, PointKind::Automatic, record.localPosition, record.localDirection}});
    }
    if (unmapped > 0)
        logWarning("%i support points weren't mapped to models. A bug in the software is very likely, please contact "
                   "developers.",
                   unmapped);
    // A stable sort keeps points of equal height in their input order.
    std::ranges::stable_sort(points, {}, [](const sSupportPoint& point) { return point.position.z; });
    return points;
}

// Without a builder, as after resetForSearch, there are no trees, and the mesh builders leave only
// the rings in the list.
std::vector<sSupportTree*> treesToShow(SupportsContext& context)
{
    return context.builder ? context.builder->graph().treesToShow() : std::vector<sSupportTree*>{};
}

// Removes the rings already listed before adding the current ones, so that repeated calls don't
// duplicate them. The other meshes keep their order and the rings come last.
void showRings(SupportsContext& context)
{
    std::erase_if(context.meshes, [](const auto& mesh) { return mesh->supportKind == SupportKind::Ring; });
    context.meshes.insert(context.meshes.end(), context.ringMeshes.begin(), context.ringMeshes.end());
}

// The previews and the lattice look the same in both views; `tipsOnly` matters only for the
// remaining kinds.
const Material& materialOf(const SupportMesh& mesh, bool tipsOnly)
{
    const ColorScheme& colors = environment().colors;
    switch (mesh.supportKind) {
    case SupportKind::Preview: return colors.preview;
    case SupportKind::FailedPreview: return colors.fail;
    case SupportKind::Lattice: return colors.tipsOnly;
    default: return tipsOnly ? colors.tipsOnly : colors.supports;
    }
}

// The mesh is in millimetres of the scene.
Box voxelBoundsOf(const SupportMesh& mesh, const SupportsParameters& parameters)
{
    // The new box returned here is empty too, and adding it to another box changes nothing.
    if (mesh.bounds.empty())
        return {};
    const Double3 scale = voxelsPerMm(parameters);
    const QuadraticWarp warp(loadCalibrationGrid(parameters.calibrationGrid), scale.xy());
    // The tree shapes are in the frame before the half turn, and buildBoundsImpl turns the union
    // of both. The mesh box is therefore brought into that frame first, then warped, and only then
    // scaled to voxels.
    const Box warped = warpBounds(warp, scale, transformAabb(mesh.bounds, kHalfTurn));
    return {warped.min * scale.as<float>(), warped.max * scale.as<float>()};
}

Box buildBoundsImpl(const SupportsContext& context)
{
    Box box;
    if (context.builder)
        for (const sSupportTree& tree : context.builder->graph().trees())
            for (const sSupportsGraphEdge& edge : tree.edges)
                box.add(initSupportShape(edge.segment).bounds);
    for (const auto& ring : context.ringMeshes)
        box.add(voxelBoundsOf(*ring, context.settings.parameters));
    if (context.latticeMesh)
        box.add(voxelBoundsOf(*context.latticeMesh, context.settings.parameters));
    // With no trees, rings or lattice the box is still empty, and transformAabb hands it back as
    // it is.
    return transformAabb(box, kHalfTurn);
}

} // namespace

void SupportsContext::resetForSearch()
{
    // The builder refers to the containers, so it goes before they are emptied.
    builder.reset();
    containers = {};
    models.clear();
    excludedModels.reset();
    areas.clear();
    inputPoints.clear();
    // `meshes` shares ownership of the rings and goes on showing them until it is rebuilt.
    ringMeshes.clear();
    latticeMesh.reset();
}

void SupportsContext::setupFromFindTask(const SupportsSettings& jobSettings, ContainersSet& voxelised,
                                        std::span<const ModelSliceInput> jobModels)
{
    settings = jobSettings;
    containers.swap(voxelised);
    models.assign(jobModels.begin(), jobModels.end());
    // Comes last because the builder is constructed from the settings and containers put in place
    // above.
    resetBuilder();
}

void SupportsContext::resetBuilder()
{
    builder = std::make_unique<SupportsBuilder>(settings, containers);
}

Status SupportsContext::generateStructures(ProgressRange progress)
{
    // Checked before the reset, so that refused parameters leave the existing trees standing.
    KV_CHECK(checkSupportsParameters(settings.parameters));
    resetBuilder();
    // Needs the new builder, whose limits and tip positions decide which points qualify.
    const std::vector<sSupportPoint> points = pointsToBuild(*this);
    reportProgress(progress, 0.5);
    // By now the old trees are gone, but the input points are still there.
    if (points.empty())
        return KV_FAIL(kNoSupportPoints);

    for (const sSupportPoint& point : points)
        builder->buildSupport(point);
    // The points are used up: unless they are refilled, another call ends with kNoSupportPoints.
    inputPoints = std::vector<Float3>();
    recomputeBounds();
    reportProgress(progress, 1);
    return kOk;
}

Status SupportsContext::buildMeshesOmp(ProgressRange progress)
{
    meshes.clear();
    const std::vector<sSupportTree*> trees = treesToShow(*this);
    // Each iteration writes only its own slot. KV_CHECK inside the lambda would return from the
    // lambda alone, so the codes are collected here and checked after the loop.
    std::vector<Status> results(trees.size(), kFail);
    parallelFor(trees.size(), [&](std::size_t i) { results[i] = meshBuild(*trees[i], settings); });

    // Walking the trees in order makes the list independent of thread timing. The first failure
    // returns with the list cut short and the rings not yet added.
    for (std::size_t i = 0; i < trees.size(); ++i) {
        KV_CHECK(results[i]);
        meshes.push_back(trees[i]->mesh);
    }
    showRings(*this);
    reportProgress(progress, 1);
    return kOk;
}

Status SupportsContext::buildMeshesSingleCore()
{
    meshes.clear();
    for (sSupportTree* tree : treesToShow(*this)) {
        // Stops at the first failing tree, whereas the parallel version starts from a finished
        // loop and then looks for failures.
        KV_CHECK(meshBuild(*tree, settings));
        meshes.push_back(tree->mesh);
    }
    showRings(*this);
    return kOk;
}

void SupportsContext::addMeshesToScene(Scene& scene, bool tipsOnly) const
{
    const auto show = [&](const std::shared_ptr<SupportMesh>& mesh) {
        const auto node = scene.createNode(mesh);
        node->modelId = kSupportsModelId;
        node->setMaterial(materialOf(*mesh, tipsOnly));
    };
    scene.removeSupportNodes();
    std::ranges::for_each(meshes, show);
    // The lattice is not part of `meshes`, so it needs a node of its own.
    if (latticeMesh)
        show(latticeMesh);
}

void SupportsContext::storeRingMeshes(SupportMeshList rings, const RingSupportParameters& parameters, bool append)
{
    if (!append)
        ringMeshes.clear();
    std::ranges::move(rings, std::back_inserter(ringMeshes));
    // The last call wins: even when appending, these parameters replace those stored for the
    // earlier rings.
    ringParameters = parameters;
    showRings(*this);
    recomputeBounds();
}

void SupportsContext::replaceModelRings(std::uint8_t modelId, SupportMeshList rings,
                                        const RingSupportParameters& parameters)
{
    // A ring gets its contour tag only when it is saved or loaded.
    std::erase_if(ringMeshes,
                  [&](const auto& ring) { return ring->ringModelId == modelId || ring->contourTag == modelId; });
    // Tagged at once, so that the next replacement for this model finds these rings before they
    // have a contour tag.
    for (const auto& ring : rings)
        ring->ringModelId = modelId;
    // Appends, because the rings of the other models are still in the list and must stay.
    storeRingMeshes(std::move(rings), parameters, true);
}

void SupportsContext::recomputeBounds()
{
    bounds = buildBoundsImpl(*this);
    logDebug("SupportsContext::buildBoundsImpl: { %.7g, %.7g, %.7g } - { %.7g, %.7g, %.7g }", bounds.min.x,
             bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z);
}

} // namespace kelvane
