/*
 * Checks the graph that holds support trees, and the spatial index of its nodes. Small branches
 * with known numbers are added as trees or joined to one, limbs or the preview are removed, and
 * the tips left over are read back through collectForSaving(). After removals expectConsistent()
 * compares the edges of the trees with the index, since both must change together.
 */
#include "kvcore/supports/struct/supportsgraph.h"

#include <gmock/gmock.h>

#include <random>
#include <set>

namespace kelvane::test {
namespace {

using ::testing::ElementsAre;

// A tip and two body edges, told apart by `id`: the x of its nodes and the model of its tip.
Branch branch(std::uint16_t id, float headLength = 1)
{
    // Body edges carry a node and the tip edge has none, so a branch adds two nodes to the index.
    const auto body = [&](float z) { return sSupportsGraphEdge{{}, EdgeRole::Body, {{{float(id), 0, z}}}}; };
    return {{{{}, EdgeRole::Tip}, body(2), body(1)}, {.anchor = {id}, .settings = {headLength}}};
}

std::vector<int> tipIds(const SupportsGraph& graph)
{
    // Going through collectForSaving() means that tips without a model do not show up here.
    std::vector<int> ids;
    for (const sStoredSupportPoint& point : graph.collectForSaving().points)
        ids.push_back(point.anchor.modelId);
    return ids;
}

// Every edge leads to the ground, every tip starts at a tip edge, and the index holds just the nodes there are.
void expectConsistent(const SupportsGraph& graph)
{
    // Counted up over the trees and down over the index, so it ends at 0 only if both hold equally
    // many. One too many in the index wraps round to a huge number and fails too.
    std::size_t nodes = 0;
    for (const sSupportTree& tree : graph.trees()) {
        for (const sSupportsGraphEdge& edge : tree.edges) {
            nodes += edge.node.has_value();
            EXPECT_TRUE(edge.below == edge.kGround || tree.edges.at(edge.below).node);
        }
        // A tree stands on the ground with exactly one edge.
        EXPECT_EQ(std::ranges::count(tree.edges, sSupportsGraphEdge::kGround, &sSupportsGraphEdge::below), 1);
        for (const sSupportTip& tip : tree.tips)
            EXPECT_EQ(tree.edges.at(tree.edges.at(tip.edge).below).node.value().position.x, tip.anchor.modelId);
    }
    graph.nodes().forEachNear({Float3::all(-FLT_MAX), Float3::all(FLT_MAX)}, [&](const FoundNode& found) {
        --nodes;
        EXPECT_EQ(graph.trees()[found.edge.tree].edges.at(found.edge.edge).node.value().position, found.node.position);
    });
    EXPECT_EQ(nodes, 0u);
}

TEST(SupportsGraph, RemovalTakesALimbAndWhatRestsOnIt)
{
    // 2 (edges 3 to 5) rests on the lowest edge of 1, and 3 (edges 6 to 8) on the lowest edge of 2.
    const struct {
        std::uint32_t edge;
        // Removing edge 0 or 1 takes only the tip of 1, as 2 still needs edge 2 to stand on.
        // Removing edge 2 takes all three.
        std::vector<int> left;
    } cases[] = {{0, {2, 3}}, {1, {2, 3}}, {2, {}}, {3, {1, 3}}, {5, {1}}, {6, {1, 2}}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        SupportsGraph graph({1, 1, 1});
        graph.newTree(SupportKind::Tree, branch(1));
        graph.join({0, 2}, branch(2));
        graph.join({0, 5}, branch(3));

        graph.removeLimb({0, c.edge});
        EXPECT_EQ(tipIds(graph), c.left);
        EXPECT_EQ(graph.trees().size(), c.left.empty() ? 0u : 1u);
        expectConsistent(graph);
    }
}

TEST(SupportsGraph, TreeThatFillsAGapKeepsItsOwnKind)
{
    SupportsGraph graph({1, 1, 1});
    graph.newTree(SupportKind::Pillar, branch(1));
    graph.setPreview(SupportKind::Preview, branch(9).edges);
    graph.newTree(SupportKind::Tree, branch(2));
    graph.newTree(SupportKind::DoublePillar, branch(3));

    graph.removePreview();
    // Tree 0 is still the pillar, so taking out the preview has moved no tree. Its removal lets
    // the last tree, the double pillar, move into its place.
    graph.removeLimb({0, 0});
    // With no preview left, this must change nothing.
    graph.removePreview();

    ASSERT_EQ(graph.trees().size(), 2u);
    EXPECT_EQ(graph.trees()[0].kind, SupportKind::DoublePillar);
    EXPECT_EQ(graph.trees()[1].kind, SupportKind::Tree);
    EXPECT_THAT(tipIds(graph), ElementsAre(2, 3));
    expectConsistent(graph);
}

TEST(SupportsGraph, SavesTipsOfModelsInOrderWithOnlyTheSettingsTheyUse)
{
    SupportsGraph graph({1, 1, 1});
    graph.newTree(SupportKind::Tree, branch(ModelAnchor::kNoModel, 0.1f));
    graph.newTree(SupportKind::Tree, branch(5, 0.2f));
    graph.join({0, 1}, branch(4, 0.3f));
    graph.join({1, 1}, branch(3, 0.2f));

    const StoredSupportPoints stored = graph.collectForSaving();
    // The order is that of adding; tree by tree it would be 4, 5, 3. The length 0.1 belongs to the
    // tip without a model and is not stored, and 5 and 3 share the entry for 0.2.
    EXPECT_THAT(tipIds(graph), ElementsAre(5, 4, 3));
    ASSERT_EQ(stored.settings.size(), 2u);
    EXPECT_EQ(stored.settings[1].headLength, 0.3f);
    EXPECT_EQ(stored.points[1].settingsIndex, 1u);
    EXPECT_EQ(stored.points[2].settingsIndex, 0u);
}

TEST(NodeIndex, FindsAllInABoxAndFewBeyond)
{
    std::mt19937 random(1);
    const auto anywhere = [&] {
        // Braces evaluate from left to right, so the fixed seed gives the same points everywhere.
        return Float3{float(random() % 200), float(random() % 200), float(random() % 200)} - Float3::all(100);
    };
    NodeIndex index({10, 10, 5});
    std::vector<Float3> positions;
    for (std::uint32_t i = 0; i < 2000; ++i)
        index.add({{positions.emplace_back(anywhere())}, {i, 0}});

    for (int query = 0; query < 20; ++query) {
        const Float3 corner = anywhere();
        const Box box{corner, corner + Float3::all(40)};
        // A multiset, so that a node visited twice is noticed.
        std::multiset<std::uint32_t> visited;
        index.forEachNear(box, [&](const FoundNode& found) { visited.insert(found.edge.tree); });

        // About 2000 * (41 / 200)^3 = 17 nodes lie in a full box; the limit leaves room for
        // neighbours but not for a walk over all.
        EXPECT_LT(visited.size(), 60u);
        for (std::uint32_t i = 0; i < positions.size(); ++i) {
            // Clamping to the box leaves a point unchanged just when it lies inside or on a face.
            if (min(max(positions[i], box.min), box.max) == positions[i]) {
                EXPECT_EQ(visited.count(i), 1u);
            }
        }
    }
}

} // namespace
} // namespace kelvane::test
