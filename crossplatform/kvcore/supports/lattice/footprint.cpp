/*
 * Merges what stands on the plate into one rectangle. The model voxels at the plate's layer and
 * the feet in the support graph are boxes in voxels, so each goes through inScene, which undoes
 * the calibration warp and scales to millimetres, before it joins the ring bounds, which are added
 * as they are.
 */
#include "kvcore/supports/lattice/footprint.h"

#include "kvcore/slicing/blockstorage/blocksvisitor.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/shapes/supportshape.h"
#include "kvcore/supports/supportscontext.h"

namespace kelvane {
namespace {

// The footprints are boxes whose z means nothing.
bool hasArea(const Box& box)
{
    return box.max.x > box.min.x && box.max.y > box.min.y;
}

// Collects the occupied columns of the eight layers that hold the walked one.
struct LayerBoxVisitor {
    Box columns;

    void add(int x, int y) { columns.add(Int3{x, y, 0}.as<float>()); }

    Status fullBlock(int x, int y, int width, int height)
    {
        add(x, y);
        // The box holds voxel positions, not their outer edges, so a block of width 8 at x = 8
        // adds 8 and 15.
        add(x + width - 1, y + height - 1);
        return kOk;
    }

    void mixedBlock1(int x, int y, int, const Block1& block)
    {
        block.forEach([&](Int3 voxel) { add(x + voxel.x, y + voxel.y); });
    }
};

Box modelsOnPlate(const ContainersSet& models, std::int32_t plateZ)
{
    // The end is exclusive. A plate outside the volume is not a failure: feet and rings can still
    // give a footprint.
    if (plateZ < models.box().origin.z || plateZ >= models.box().end.z) {
        logDebug("LayerBoxVisitor: build plate is not in the container set volume, no results");
        return {};
    }
    // A walk that ends early has logged why; what it found until then still serves.
    LayerBoxVisitor visitor;
    std::ignore = CBlocksVisitor(models).enumBlocksInLayer(plateZ, visitor);
    return visitor.columns;
}

Box feetOf(const SupportsGraph& graph)
{
    Box feet;
    for (const sSupportTree& tree : graph.trees()) {
        for (const sSupportsGraphEdge& edge : tree.edges) {
            if (edge.role == EdgeRole::Foot)
                feet.add(initSupportShape(edge.segment).bounds);
        }
    }
    return feet;
}

Box inScene(const Box& voxels, const SupportsParameters& parameters)
{
    // Boxes that are empty or flat on x or y are not converted; a single column of voxels has min
    // equal to max and drops out here.
    if (!hasArea(voxels))
        return {};
    const Rect rect = unwarpRect({voxels.min.xy(), voxels.max.xy()}, loadCalibrationGrid(parameters.calibrationGrid),
                                 voxelsPerMm(parameters).xy());
    return {{rect.min.x, rect.min.y, 0}, {rect.max.x, rect.max.y, 0}};
}

} // namespace

std::optional<Rect> plateFootprint(const SupportsContext& context)
{
    const SupportsSettings& settings = context.settings;
    Box footprint = inScene(modelsOnPlate(context.containers, settings.plateZ), settings.parameters);
    // Without a builder there is no graph to read, and models and rings alone decide.
    if (context.builder)
        footprint.add(inScene(feetOf(context.builder->graph()), settings.parameters));
    for (const auto& ring : context.ringMeshes)
        footprint.add(ring->bounds);
    return hasArea(footprint) ? std::optional(Rect{footprint.min.xy(), footprint.max.xy()}) : std::nullopt;
}

} // namespace kelvane
