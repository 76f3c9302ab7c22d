// The state of one support job, shared by the view, its tasks and their results. It has no lock: whoever holds it
// runs one operation at a time. The operations that edit it (manual supports, rings, the lattice, the support-points
// file) are functions in their own folders.
#pragma once

#include "kvcore/mesh/modelsliceinput.h"
#include "kvcore/slicing/blockstorage/containersset.h"
#include "kvcore/supports/find/unsupportedarea.h"
#include "kvcore/supports/settings.h"
#include "kvcore/supports/struct/supportsbuilder.h"
#include "kvcore/utils/progress.h"

#include <bitset>

namespace kelvane {

class Scene;
class SupportMesh;

using SupportMeshList = std::vector<std::shared_ptr<SupportMesh>>;

struct SupportsContext {
    SupportsSettings settings;
    ContainersSet containers; // the models, voxelised
    std::vector<ModelSliceInput> models;
    std::bitset<256> excludedModels; // by model id: their automatic points are not built
    std::vector<UnsupportedArea> areas;
    std::vector<Float3> inputPoints;          // placed over the areas, in voxels, and waiting to be built
    std::unique_ptr<SupportsBuilder> builder; // null until a search has filled the context

    SupportMeshList meshes; // what the scene shows: the trees, the preview, then the rings
    SupportMeshList ringMeshes;
    RingSupportParameters ringParameters{};
    std::shared_ptr<SupportMesh> latticeMesh; // may be null
    Box bounds;                               // of trees, rings and lattice: in voxels, but not turned

    SupportsContext() = default;
    // The builder refers to the containers.
    SupportsContext(const SupportsContext&) = delete;
    SupportsContext& operator=(const SupportsContext&) = delete;

    // Forgets the job before a new search. The settings, meshes and bounds stay until they are replaced.
    void resetForSearch();
    // Takes over what a search has voxelised; `voxelised` is left with the context's old volume.
    void setupFromFindTask(const SupportsSettings& jobSettings, ContainersSet& voxelised,
                           std::span<const ModelSliceInput> jobModels);
    // Replaces the builder, and with it every tree.
    void resetBuilder();

    // Grows the trees anew from the input points; kNoSupportPoints when none of them is to be built.
    Status generateStructures(ProgressRange progress);

    // Both renew `meshes`. Only trees that changed are meshed again.
    Status buildMeshesOmp(ProgressRange progress);
    Status buildMeshesSingleCore();
    // Replaces the scene's support nodes, coloured for a view that shows whole supports or only their tips.
    void addMeshesToScene(Scene& scene, bool tipsOnly) const;

    // Both keep `meshes` and `bounds` up to date.
    void storeRingMeshes(SupportMeshList rings, const RingSupportParameters& parameters, bool append);
    void replaceModelRings(std::uint8_t modelId, SupportMeshList rings, const RingSupportParameters& parameters);

    void recomputeBounds();
};

} // namespace kelvane
