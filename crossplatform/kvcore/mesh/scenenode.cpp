/*
 * Holds the state of a single node. The matrices and the material are copied in and out under the
 * node's mutex, while visibility and the change count are atomic.
 */
#include "kvcore/mesh/scenenode.h"

namespace kelvane {

SceneNode::SceneNode(std::uint32_t nodeId, std::shared_ptr<VisualElement> element, ChangedFlag sceneChanged)
    : id(nodeId), drawable(std::move(element)), sceneChanged_(std::move(sceneChanged))
{
}

Matrix SceneNode::localMatrix() const
{
    const std::lock_guard lock(mutex_);
    return local_;
}

void SceneNode::setLocalMatrix(const Matrix& matrix)
{
    const std::lock_guard lock(mutex_);
    local_ = matrix;
    // Counted after the store, so whoever reads the count first and still gets the old matrix will
    // find a higher count next time.
    ++changeCount_;
    *sceneChanged_ = true;
}

Matrix SceneNode::worldMatrix() const
{
    const std::lock_guard lock(mutex_);
    return world_;
}

Matrix SceneNode::updateWorldMatrix(const Matrix& parentWorld)
{
    const std::lock_guard lock(mutex_);
    return world_ = local_ * parentWorld;
}

Material SceneNode::material() const
{
    const std::lock_guard lock(mutex_);
    return material_;
}

void SceneNode::setMaterial(const Material& material)
{
    const std::lock_guard lock(mutex_);
    material_ = material;
    ++changeCount_;
}

void SceneNode::setVisible(bool visible)
{
    // Setting the same value again does not count as a change.
    if (visible_.exchange(visible) != visible)
        ++changeCount_;
}

std::shared_ptr<const TriangleMesh> SceneNode::triangleMesh() const
{
    // The cast below checks nothing at run time, so vertex type and topology must be tested first.
    if (!drawable || drawable->vertexType != VertexType::PositionNormal || drawable->topology != Topology::TriangleList)
        return nullptr;
    return std::static_pointer_cast<const TriangleMesh>(drawable);
}

} // namespace kelvane
