// A loaded model, and the wireframe that is drawn round it while it is selected.
#pragma once

#include "kvcore/mesh/mesh.h"

#include <span>

namespace kelvane {

class MeshBounds final : public ColorMesh {
public:
    MeshBounds() : ColorMesh(VisualKind::ModelBounds, ConstantBufferMode::PerNode, Topology::LineList) {}
};

class ModelMesh : public TriangleMesh {
public:
    explicit ModelMesh(ConstantBufferMode mode = ConstantBufferMode::PerNode) : TriangleMesh(VisualKind::Model, mode)
    {
        wantsHullPoints = true;
    }

    // Empty until the model's GPU buffer is made.
    MeshBounds boundsMesh;
};

// Fills the wireframe with the edges of the points' box, its corners cut off as far as the points allow.
void buildBoundsMesh(MeshBounds& wireframe, std::span<const Float3> hullPoints);

} // namespace kelvane
