// What one 3D view shows: a tree of nodes. The root scales millimetres to the view's units, in which the build volume
// is two high; the nodes below it are placed in millimetres.
#pragma once

#include "kvcore/mesh/scenenode.h"

#include <unordered_map>

namespace kelvane {

class iSceneRenderSink {
public:
    // Called for every node with a drawable, shown or not.
    virtual void OnVisual(const Matrix& world, SceneNode& node, bool visible) = 0;

protected:
    ~iSceneRenderSink() = default;
};

// The view's scene lock keeps traversals and changes of the tree apart. findNode and the changed flag need no lock.
class Scene {
public:
    Scene();

    SceneNode& root() const { return *root_; }

    // To be called whenever the build height has changed.
    void setRootScale();

    // Without a parent the node hangs under the root. Ids count from 1 and are never used twice.
    std::shared_ptr<SceneNode> createNode(std::shared_ptr<VisualElement> drawable, SceneNode* parent = nullptr);
    // For a drawable that casts no shadow: the scene does not count as changed.
    void createOverlayNode(std::shared_ptr<VisualElement> drawable) { addNode(*root_, std::move(drawable)); }

    // Null when the scene has no such node.
    std::shared_ptr<SceneNode> findNode(std::uint32_t id) const;

    // Refuses, with a line in the log, the root and a node with children.
    void removeNode(SceneNode& node);

    // Returns how many there were.
    int removeSupportNodes();

    // Walks the tree depth first, and leaves each node's world matrix in it. `start` comes after the root's scale.
    void traverse(iSceneRenderSink& sink, const Matrix& start);

    // The changed flag is set when a node comes, goes or moves, and in a new scene.
    void invalidate() { *changed_ = true; }
    bool takeChanged() { return changed_->exchange(false); }

private:
    std::shared_ptr<SceneNode> addNode(SceneNode& parent, std::shared_ptr<VisualElement> drawable);
    void traverse(iSceneRenderSink& sink, SceneNode& node, const Matrix& parentWorld);

    const SceneNode::ChangedFlag changed_ = std::make_shared<std::atomic<bool>>(true);
    const std::shared_ptr<SceneNode> root_ = std::make_shared<SceneNode>(0, nullptr, changed_);

    mutable Mutex mutex_; // for the members below
    std::unordered_map<std::uint32_t, std::shared_ptr<SceneNode>> nodes_{{0, root_}};
    std::uint32_t nextId_ = 1;
};

} // namespace kelvane
