// Turns the models of one job into a solid voxel volume: rasterize1, then fill1, then the supports if there are any.
// One thread drives it at a time. Afterwards the layers are read from it, or the supports take its volume over.
#pragma once

#include "kvcore/platform/filestreams.h"
#include "kvcore/slicing/blockstorage/containersset.h"
#include "kvcore/slicing/main/modelslicer.h"
#include "kvcore/slicing/main/trianglestream.h"
#include "kvcore/utils/cancel.h"
#include "kvcore/utils/progress.h"

#include <optional>

namespace kelvane {

struct SupportsContainersSet;
struct SupportsContext;

class CSlicerImpl final : public CModelSlicer {
public:
    // Sizes the volume around the models and the supports' box, which is in the voxels of the supports, and sets the
    // voxels of the models' surfaces. After a failure or kCancelled the volume must not be used.
    Status rasterize1(const std::optional<Box>& supportsBox, ProgressRange progress, const CancelFlag& cancel);

    // Makes solid whatever the surfaces enclose. It cannot be cancelled.
    Status fill1(ProgressRange progress);

    // Adds the trees, rings and lattice to the filled volume, and keeps them apart as well. It cannot be cancelled.
    // kFalse, doing nothing, for a context without a builder.
    Status fillSupports(const SupportsContext& supports, ProgressRange progress);

    // Both stages, silently, for other meshes into another volume, which must be empty and have its size.
    Status voxelizeMeshes(const TransformedTriangleStream& meshes, ContainersSet& volume) const;

    // One picture for each layer of voxels: the leaves alone, cropped, or the whole filled volume.
    Status dbgSaveRasterized(const Path& folder) const;
    Status dbgSaveUpsampled(const Path& folder) const;

    // In voxels.
    Int3 getGridSize() const { return containers_.box().size(); }

    // In pixels and layers, from the volume's origin: the box around what was sliced, and the build volume's centre.
    Int3 getMinCorner() const { return minCorner_; }
    Int3 getMaxCorner() const { return maxCorner_; }
    Int3 getOffset() const { return offset_; }

    ContainersSet& getContainers() { return containers_; }
    const ContainersSet& getContainers() const { return containers_; }

    // Null unless supports were filled.
    std::shared_ptr<SupportsContainersSet>& getSupportsContainers() { return supportsContainers_; }
    const std::shared_ptr<SupportsContainersSet>& getSupportsContainers() const { return supportsContainers_; }

private:
    Status checkInputs(const Box& sceneBounds, const std::optional<Box>& supportsBox) const;
    Box volumeBounds(const Box& sceneBounds, const std::optional<Box>& supportsBox) const;
    Box supportsBoxInMm(const Box& supportsBox) const;
    void placeCorners(const Box& bounds);

    ContainersSet containers_;
    std::shared_ptr<SupportsContainersSet> supportsContainers_;
    Int3 minCorner_;
    Int3 maxCorner_;
    Int3 offset_;
};

} // namespace kelvane
