// The triangles of one model made ready to be drawn from below into the normal map of ring supports, without any
// constant buffer: welded with smooth normals, in voxels, cut until no edge spans more than a few texels, bent by the
// projector's calibration like the voxels, and at last projected.
#pragma once

#include "kvcore/config/warp.h"
#include "kvcore/mesh/mesh.h"
#include "kvcore/utils/matrix.h"

#include <optional>
#include <unordered_map>

namespace kelvane::win {

// Every distinct position once, in the order of first use, with the normal of its corners weighted by their angles.
// The source's own normals are not used.
void weldWithAngleNormals(const TriangleMesh& source, std::vector<VertexPositionNormal>& vertices,
                          std::vector<std::uint32_t>& indices);

class NormalRenderMesh {
public:
    // The longest edge, in voxels of the plane, that is drawn without being cut.
    static constexpr float kMaxEdgeSquared = 24.0f * 24.0f;

    // Of the job's voxels, in the frame of the voxels.
    void setWarp(const QuadraticWarp& warp) { warp_ = warp; }

    void clear();
    bool empty() const { return indices_.empty(); }

    // Appends a mesh through a transform into the scene's voxels.
    void appendSubdividedMesh(const Matrix& toVoxels, const TriangleMesh& source);

    // Moves each vertex out along its normal, by up to a voxel, so that thin walls cover their columns, projects it,
    // and hands the whole mesh to `target`, leaving this one empty. The normals go back to millimetres.
    void encodeRenderNormals(TriangleMesh& target, const Matrix& viewProjection, Float3 mmPerVoxel);

    std::span<const VertexPositionNormal> vertices() const { return vertices_; }
    std::span<const std::uint32_t> indices() const { return indices_; }

private:
    struct Triangle {
        std::array<std::uint32_t, 3> corners;
        std::array<float, 3> edgesSquared; // (0, 1), (1, 2), (2, 0), in x and y alone
    };

    Triangle withCorners(std::array<std::uint32_t, 3> corners) const;
    std::uint32_t midpoint(std::uint32_t a, std::uint32_t b);
    // One triangle at a time, depth first, until the stack is empty.
    std::optional<std::array<std::uint32_t, 3>> subdivideTriangle();

    QuadraticWarp warp_;
    std::vector<VertexPositionNormal> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Triangle> stack_;
    std::unordered_map<std::uint64_t, std::uint32_t> midpoints_; // of the node being appended
};

} // namespace kelvane::win
