// The slicer's last stage, which adds the supports of a job to its volume.
#include "kvcore/slicing/main/slicerimpl.h"

#include "kvcore/config/environment.h"
#include "kvcore/slicing/blockstorage/supportscontainersset.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/shapes/voxelize.h"
#include "kvcore/supports/supportscontext.h"
#include "kvcore/utils/parallel.h"
#include "kvcore/utils/scopedtimer.h"

namespace kelvane {
namespace {

// The segment mode in which all but the feet go with the tips.
constexpr std::uint8_t kOnlyFeetApart = 1;

struct SortedSegments {
    std::vector<SegmentDesc> tips, others;
};

SortedSegments sortSegments(const SupportsGraph& graph, std::uint8_t segmentMode)
{
    SortedSegments segments;
    for (const sSupportTree& tree : graph.trees()) {
        for (const sSupportsGraphEdge& edge : tree.edges) {
            const bool tip = segmentMode == kOnlyFeetApart ? edge.role != EdgeRole::Foot : isTipRole(edge.role);
            (tip ? segments.tips : segments.others).push_back(edge.segment);
        }
    }
    return segments;
}

// Trees are grown in the pixels of the preview, and sliced in those of the projector and finer.
Float3 segmentScale(DownsampleMode mode)
{
    const PrinterGeometry& printer = environment().geometry;
    const Double3 toProjector{double(printer.projectorWidth) / printer.previewWidth,
                              double(printer.projectorHeight) / printer.previewHeight, 1};
    return (toProjector * mode.factors().as<double>()).as<float>();
}

TransformedTriangleStream ringsAndLattice(const SupportsContext& supports)
{
    TransformedTriangleStream meshes;
    for (const std::shared_ptr<SupportMesh>& ring : supports.ringMeshes)
        meshes.add(ring, kHalfTurn);
    if (supports.latticeMesh)
        meshes.add(supports.latticeMesh, kHalfTurn);
    return meshes;
}

} // namespace

Status CSlicerImpl::fillSupports(const SupportsContext& supports, ProgressRange progress)
{
    if (!supports.builder)
        return kFalse;

    const ScopedTimer timer("Fill supports");
    const KeepWorkers workers;
    auto volumes = std::make_shared<SupportsContainersSet>();
    KV_CHECK(volumes->initSize(containers_));

    // First, because the flood fill would also fill whatever the trees enclose.
    if (const TransformedTriangleStream meshes = ringsAndLattice(supports); meshes.triangleCount() > 0)
        KV_CHECK(voxelizeMeshes(meshes, volumes->all));

    const SortedSegments segments = sortSegments(supports.builder->graph(), settings.supportSegmentMode);
    const Float3 scale = segmentScale(settings.mode);
    voxelizeSegments(volumes->all, segments.others, scale, progress.between(0, 0.4));
    voxelizeSegments(volumes->tips, segments.tips, scale, progress.between(0.4, 0.7));

    KV_CHECK(volumes->all.combine(volumes->tips));
    reportProgress(progress, 0.8);
    KV_CHECK(containers_.combine(volumes->all));
    reportProgress(progress, 1);

    supportsContainers_ = std::move(volumes);
    return kOk;
}

} // namespace kelvane
