// A model as the slicer and the supports take it: a snapshot that stays valid whatever becomes of the model's node.
#pragma once

#include "kvcore/mesh/scenenode.h"

namespace kelvane {

struct ModelSliceInput {
    // The node must show a triangle mesh. With `halfTurn` the transform leads on into the frame of the voxels.
    static ModelSliceInput from(const SceneNode& node, bool halfTurn)
    {
        const Matrix local = node.localMatrix();
        return {node.triangleMesh(), halfTurn ? local * kHalfTurn : local, node.modelId, node.heightIndex};
    }

    std::shared_ptr<const TriangleMesh> mesh;
    Matrix transform;
    std::uint8_t modelId = kNoModelId;
    std::shared_ptr<MeshHeightIndex> heightIndex;
};

} // namespace kelvane
