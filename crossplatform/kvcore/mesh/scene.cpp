/*
 * Keeps the tree of nodes that a view draws. The map from id to node shares ownership, while the
 * child lists hold plain pointers, so the two must change together. Adding and removing do so
 * under the mutex, and traversal hands world matrices down from parent to child.
 */
#include "kvcore/mesh/scene.h"

#include "kvcore/config/environment.h"
#include "kvcore/utils/log.h"

namespace kelvane {
namespace {

// Nodes do not know their parent, so this searches depth first. Null if the node is not below
// start, or is start itself.
SceneNode* findParent(const SceneNode& node, SceneNode& start)
{
    for (SceneNode* child : start.children())
        if (SceneNode* parent = child == &node ? &start : findParent(node, *child))
            return parent;
    return nullptr;
}

} // namespace

Scene::Scene()
{
    setRootScale();
}

void Scene::setRootScale()
{
    // With a build height of 200 mm the factor is 0.01, so 200 mm become 2 units.
    root_->setLocalMatrix(Matrix::scaling(Float3::all(float(2 / environment().geometry.buildSizeZ))));
}

std::shared_ptr<SceneNode> Scene::createNode(std::shared_ptr<VisualElement> drawable, SceneNode* parent)
{
    auto node = addNode(parent ? *parent : *root_, std::move(drawable));
    invalidate();
    return node;
}

std::shared_ptr<SceneNode> Scene::addNode(SceneNode& parent, std::shared_ptr<VisualElement> drawable)
{
    const std::lock_guard lock(mutex_);
    auto node = std::make_shared<SceneNode>(nextId_++, std::move(drawable), changed_);
    nodes_.emplace(node->id, node);
    parent.children_.push_back(node.get());
    return node;
}

std::shared_ptr<SceneNode> Scene::findNode(std::uint32_t id) const
{
    const std::lock_guard lock(mutex_);
    const auto found = nodes_.find(id);
    return found == nodes_.end() ? nullptr : found->second;
}

void Scene::removeNode(SceneNode& node)
{
    if (&node == root_.get())
        return logError("Unable to remove the root visual");
    if (!node.children_.empty())
        return logError("Unable to remove a node with children");
    SceneNode* parent = findParent(node, *root_);
    if (!parent)
        return logError("Unable to remove the node: not found");

    const std::lock_guard lock(mutex_);
    // The pointer goes before the owner does. The extracted handle keeps the node alive to the end
    // of its statement; after that `node` may be gone.
    std::erase(parent->children_, &node);
    nodes_.extract(node.id);
    invalidate();
}

int Scene::removeSupportNodes()
{
    // A copy, because removeNode shrinks the root's own list.
    std::vector<SceneNode*> supports = root_->children_;
    std::erase_if(supports, [](SceneNode* node) { return !node->drawable || !isSupport(node->drawable->visualKind); });
    for (SceneNode* node : supports)
        removeNode(*node);
    return int(supports.size());
}

void Scene::traverse(iSceneRenderSink& sink, const Matrix& start)
{
    traverse(sink, *root_, start);
}

void Scene::traverse(iSceneRenderSink& sink, SceneNode& node, const Matrix& parentWorld)
{
    const Matrix world = node.updateWorldMatrix(parentWorld);
    // A hidden node does not hide its children: the walk goes on, and shown() looks at the one
    // node alone.
    if (node.drawable)
        sink.OnVisual(world, node, node.shown());

    // A copy, because the sink may add nodes on the way.
    const std::vector<SceneNode*> children = node.children_;
    for (SceneNode* child : children)
        traverse(sink, *child, world);
}

} // namespace kelvane
