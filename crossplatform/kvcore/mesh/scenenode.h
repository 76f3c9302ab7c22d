// One place in a scene's tree: a transform, a material and at most one drawable.
#pragma once

#include "kvcore/config/colorscheme.h"
#include "kvcore/mesh/heightindex.h"
#include "kvcore/platform/sync.h"

#include <atomic>

namespace kelvane {

// Models have the ids in between.
inline constexpr std::uint8_t kNoModelId = 0;
inline constexpr std::uint8_t kSupportsModelId = 255;

// The host moves and colours a model without any lock of the view, perhaps while a frame is being drawn, so everything
// here but children() may be used from any thread. A node may outlive its scene.
class SceneNode {
public:
    using ChangedFlag = std::shared_ptr<std::atomic<bool>>;

    // Nodes are made by Scene::createNode.
    SceneNode(std::uint32_t nodeId, std::shared_ptr<VisualElement> element, ChangedFlag sceneChanged);

    Matrix localMatrix() const;
    // Also marks the scene as changed.
    void setLocalMatrix(const Matrix& matrix);

    // As the last traversal left it.
    Matrix worldMatrix() const;

    Material material() const;
    void setMaterial(const Material& material);

    bool visible() const { return visible_; }
    void setVisible(bool visible);

    // Rises after every change of the matrix, the material or the visibility, so read it before them.
    std::uint32_t changeCount() const { return changeCount_; }

    // Whether there is a drawable, and both it and the node are visible.
    bool shown() const { return drawable && drawable->visible && visible_; }

    // The drawable if it is a model, a support or the base platform; otherwise null.
    std::shared_ptr<const TriangleMesh> triangleMesh() const;

    // In the order of their creation. Requires the lock under which the scene's nodes come and go.
    const std::vector<SceneNode*>& children() const { return children_; }

    const std::uint32_t id;
    const std::shared_ptr<VisualElement> drawable;
    // Of the drawable; built by whoever needs it.
    const std::shared_ptr<MeshHeightIndex> heightIndex = std::make_shared<MeshHeightIndex>();
    std::atomic<std::uint8_t> modelId = kNoModelId;
    std::atomic<bool> selected = false;

private:
    friend class Scene;

    Matrix updateWorldMatrix(const Matrix& parentWorld);

    const ChangedFlag sceneChanged_;
    std::vector<SceneNode*> children_;
    std::atomic<std::uint32_t> changeCount_ = 0;
    std::atomic<bool> visible_ = true;

    mutable Mutex mutex_; // for the members below
    Matrix local_;
    Matrix world_;
    Material material_;
};

} // namespace kelvane
