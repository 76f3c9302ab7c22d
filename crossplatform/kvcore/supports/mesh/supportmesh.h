// The triangles of one support structure: a tree, a ring or the lattice. They are in millimetres of the scene, ready to
// be drawn without a transform.
#pragma once

#include "kvcore/mesh/modelmesh.h"
#include "kvcore/supports/supportkind.h"

#include <kelvane/status.h>

#include <optional>
#include <span>

namespace kelvane {

struct SupportsSettings;
struct sSupportTree;

class SupportMesh final : public ModelMesh {
public:
    explicit SupportMesh(SupportKind kind);

    // Fills a new mesh with the tree's segments, the tips as its first part, and gives it a GPU buffer.
    // May run for several meshes at once.
    Status build(const SupportsSettings& settings, const sSupportTree& tree);

    // How many indices are shown, and can be picked.
    std::size_t getIndexCount(bool tipsOnly) const { return tipsOnly ? partIndexCount : indices.size(); }

    // The index of the tree's edge that a triangle belongs to; nothing for a triangle that `build` did not make.
    std::optional<std::uint32_t> edgeOfTriangle(std::size_t triangle) const;

    const SupportKind supportKind;

    // Of a ring: the contour it was built under, and the id of the model in whose own coordinates that contour is, or
    // -1 while it is in those of the scene.
    std::vector<VertexPositionNormal> ringContour;
    std::int32_t contourTag = -1;
    // The model that a ring holds, whatever the coordinates of its contour; -1 for any other mesh.
    std::int32_t ringModelId = -1;

private:
    struct SegmentRecord {
        std::size_t endTriangle;
        std::uint32_t edge;
    };

    std::vector<SegmentRecord> segmentRecords_;
};

// Takes positions from the voxels of a support job to millimetres of the scene, lifting those below the plate onto it.
// The normals stay as they are.
void supportVertexPass(std::span<VertexPositionNormal> vertices, const SupportsSettings& settings);

// Finishes a mesh that was made in voxels: the vertex pass, the bounds, and a vertex of its own for every index, which
// gets the normal of its triangle when `flat` is set.
void finalizeFlatNormals(TriangleMesh& mesh, const SupportsSettings& settings, bool flat);

} // namespace kelvane
