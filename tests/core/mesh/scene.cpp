/*
 * Exercises the scene's node tree: creating and removing nodes, traversing them with accumulated
 * matrices, and reporting changes. Ids count up from 1 in order of creation, and the tests rely on
 * that to name nodes. The last test checks lifetimes, with a node used after its scene is gone and
 * slice input used after its node.
 */
#include "kvcore/mesh/modelsliceinput.h"
#include "support/coretest.h"
#include "support/shapes.h"

namespace kelvane::test {
namespace {

class SceneGraph : public CoreTest {
protected:
    std::shared_ptr<SceneNode> add(VisualKind kind, SceneNode* parent = nullptr)
    {
        return scene->createNode(std::make_shared<TriangleMesh>(kind), parent);
    }

    // Optional so that a test can destroy the scene while it still holds nodes.
    std::optional<Scene> scene{std::in_place};
};

struct Visits : iSceneRenderSink, std::vector<std::pair<std::uint32_t, bool>> {
    void OnVisual(const Matrix& world, SceneNode& node, bool visible) override
    {
        EXPECT_EQ(world, node.worldMatrix());
        emplace_back(node.id, visible);
    }
};

TEST_F(SceneGraph, TraversalReportsEveryDrawableWithItsAccumulatedTransform)
{
    const auto hidden = add(VisualKind::Model);
    const auto group = scene->createNode(nullptr, hidden.get());
    add(VisualKind::Model)->drawable->visible = false;
    const auto leaf = add(VisualKind::Model, group.get());
    hidden->setVisible(false);
    hidden->setLocalMatrix(Matrix::scaling({2, 2, 2}));
    leaf->setLocalMatrix(Matrix::translation({8, 0, 0}));
    env.geometry.buildSizeZ = 32;
    scene->setRootScale();

    Visits visits;
    scene->traverse(visits, Matrix::translation({0, 3, 0}));
    // Node 2 has no mesh and is not reported, yet its child 4 is, and before 3, because a branch
    // is finished before its next sibling. Hiding node 1 does not hide its descendant 4.
    EXPECT_EQ(visits, (Visits::vector{{1, false}, {4, true}, {3, false}}));
    // The leaf's 8 is doubled by node 1 to 16, then scaled by 2 / 32 at the root to 1. The 3 in y
    // comes from the matrix given to traverse, which applies after the root scale.
    EXPECT_EQ(transformPoint({}, leaf->worldMatrix()), (Float3{1, 3, 0}));
}

TEST_F(SceneGraph, RemovesOnlyLeavesAndNeverReusesAnId)
{
    const auto parent = add(VisualKind::Model);
    const auto child = add(VisualKind::Model, parent.get());
    scene->removeNode(scene->root());
    scene->removeNode(*parent);
    EXPECT_EQ(scene->findNode(1), parent);
    EXPECT_TRUE(log.contains("Unable to remove the root visual"));
    EXPECT_TRUE(log.contains("Unable to remove a node with children"));

    scene->removeNode(*child);
    EXPECT_TRUE(parent->children().empty() && !scene->findNode(2));
    // The shared pointer keeps the removed node alive, so it can be passed in again.
    scene->removeNode(*child);
    EXPECT_EQ(log.count("Unable to remove the node: not found"), 1);
    EXPECT_EQ(add(VisualKind::Model)->id, 3u);
}

TEST_F(SceneGraph, RemovingSupportsLeavesTheModels)
{
    // A weak pointer, so that only the scene keeps the node alive and expiry proves that the scene
    // let go of it.
    const std::weak_ptr support = add(VisualKind::Supports);
    const auto model = add(VisualKind::Model);
    add(VisualKind::PreviewTips);
    add(VisualKind::FailedTips);
    EXPECT_EQ(scene->removeSupportNodes(), 3);
    EXPECT_EQ(scene->root().children(), std::vector{model.get()});
    EXPECT_TRUE(support.expired());
}

TEST_F(SceneGraph, CountsAsChangedWhenANodeComesMovesOrGoes)
{
    EXPECT_TRUE(scene->takeChanged());
    const auto node = add(VisualKind::Model);
    EXPECT_TRUE(scene->takeChanged());
    // A new material alone does not mark the scene as changed, unlike a new matrix.
    node->setMaterial({.diffuse = 1});
    EXPECT_FALSE(scene->takeChanged());
    node->setLocalMatrix({});
    EXPECT_TRUE(scene->takeChanged());
    EXPECT_EQ(node->changeCount(), 2u);
    scene->removeNode(*node);
    EXPECT_TRUE(scene->takeChanged());
}

TEST_F(SceneGraph, NodeOutlivesItsSceneAndSliceInputItsNode)
{
    auto node = addModel(*scene, box({0, 0, 0}, {1, 1, 1}), {}, 7);
    scene.reset();
    node->setLocalMatrix(Matrix::translation({1, 2, 3}));
    const auto input = ModelSliceInput::from(*node, true);
    node.reset();

    EXPECT_EQ(input.modelId, 7);
    // The translation gives {2, 2, 3}; the slice transform then turns the signs of x and y.
    EXPECT_EQ(transformPoint({1, 0, 0}, input.transform), (Float3{-2, -2, 3}));
    EXPECT_TRUE(input.heightIndex->indexMesh(*input.mesh, upDirection(input.transform)));
}

} // namespace
} // namespace kelvane::test
