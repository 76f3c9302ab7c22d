/*
 * Grows supports in a small scene of boxes and checks the trees that result: their edges, roles,
 * sizes and meshes. The fixture puts a ceiling 6 mm above the plate, and points on its underside
 * are given to buildSupport() one after another, so that a later one can join what an earlier one
 * left in the graph. Obstacles and parameters are set before makeBuilder(). Two tests go past
 * buildSupport(): one asks findHeadJoin() directly, the other puts finished trees into the graph.
 */
#include "yard.h"

#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/shapes/supportshape.h"
#include "kvcore/supports/struct/joinsearch.h"

#include <gmock/gmock.h>

namespace kelvane::test {
namespace {

using enum EdgeRole;
using ::testing::ElementsAre;

class Builder : public Yard {
protected:
    Builder() { addObstacle({-8, -5, 6}, {8, 5, 7}); }

    // A point on the underside of that ceiling.
    static sSupportPoint under(float x, PointKind kind = PointKind::Automatic) { return point({x, 0, 6}, kind); }
};

TEST_F(Builder, LonePointGetsATipAStraightBodyAndAFoot)
{
    SupportsBuilder builder = makeBuilder();
    ASSERT_TRUE(builder.buildSupport(under(1)));

    const sSupportTree& tree = builder.graph().trees()[0];
    // The edges run from the model down to the plate: head, neck, base cone, body and foot.
    ASSERT_THAT(roles(tree), ElementsAre(Tip, Tip, Tip, Body, Body, Body, Body, Foot));
    const auto segment = [&](int edge) { return tree.edges[edge].segment; };
    // The head's centre is half its radius of 0.15 below the underside, so the head presses 0.075
    // into the model.
    EXPECT_TRUE(near(mm(segment(0).a), {1, 0, 5.925f}));
    EXPECT_TRUE(near(segment(0).radii / kScale, Float3::all(0.15f)));
    // The neck ends in the head, 0.8 of its width, and starts inside the base cone's narrow end.
    EXPECT_EQ(segment(1).b, segment(0).a);
    // The ratio is that of the radius at the end b to the one at a.
    EXPECT_NEAR(segment(1).radii.x * segment(1).ratio / kScale.x, 0.12f, 1e-4f);
    EXPECT_TRUE(near(mm(segment(2).b), {1, 0, 5.425f}));
    EXPECT_NEAR(segment(2).radii.x * segment(2).ratio / kScale.x, 0.15f + 0.2f / 3, 1e-4f);
    // A line from the rim of the neck's narrow end, past the rim of its wide end, touches that ball.
    const Float3 wide = mm(segment(1).a);
    // Seen from the side: x is the distance from the axis, y the height above the centre of the
    // ball at 5.425. The line touches the ball where it is at right angles to the radius, hence
    // the dot product of 0.
    const Float2 rim{0.12f, 5.925f - 5.425f}, touch{segment(1).radii.x / kScale.x, wide.z - 5.425f};
    EXPECT_NEAR(length(touch), 0.15f + 0.2f / 3, 1e-4f);
    EXPECT_NEAR(dot(rim - touch, touch), 0, 1e-4f);

    EXPECT_TRUE(near(mm(segment(3).a), {1, 0, 4.425f}));
    // The foot is centred on the plate with a half-height of 0.5, so a body that ends at 0.45
    // still overlaps it.
    EXPECT_TRUE(near(mm(segment(6).b), {1, 0, 0.45f}));
    EXPECT_TRUE(near(mm(segment(7).a), {1, 0, 0}));
    EXPECT_TRUE(near(segment(7).radii / kScale, {1.5f, 1.5f, 0.5f}));
}

TEST_F(Builder, TipsOfAnyProportionHaveFiniteGeometry)
{
    const struct {
        float headLength, coneRatio, coneLength;
        // A cone ratio of 1 leaves nothing to narrow, and the tip is then a single edge; 0.99
        // still needs all three. Ratio 0 narrows the neck to nothing, and a cone of length 9 does
        // not fit under a ceiling at 6.
        long tipEdges;
    } cases[] = {{0.35f, 0.8f, 0.5f, 3}, {0.35f, 1, 0.5f, 1}, {0.4f, 0.99f, 0.5f, 3}, {0.4f, 1, 0.5f, 1},
                 {0.15f, 0, 0.5f, 3},    {0.15f, 0.8f, 0, 3}, {0.15f, 0.8f, 1.5f, 3}, {0.15f, 0.8f, 9, 3}};
    parameters.meshDetail = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        parameters = withTipSettings(parameters, {c.headLength, 0.5f, c.coneRatio, c.coneLength, 0.35f, 0.45f, 50, 35,
                                                  2, 1.5f, 1, 3, 1.5f, 0.5f});
        SupportsBuilder builder = makeBuilder();
        ASSERT_TRUE(builder.buildSupport(under(0)));

        // A copy, as meshBuild() stores the mesh in the tree.
        sSupportTree tree = builder.graph().trees()[0];
        EXPECT_EQ(std::ranges::count(roles(tree), Tip), c.tipEdges);
        ASSERT_EQ(meshBuild(tree, settings), kOk);
        for (std::uint32_t index = 0; index < tree.mesh->partIndexCount; ++index) {
            const Float3 position = tree.mesh->vertices[index].position + Float3{0, 0, 40};
            // Also fails for NaN, with which every one of these comparisons is false.
            ASSERT_TRUE(length(position.xy()) < 0.5f && position.z > 3.7f && position.z < 6.4f) << position.z;
        }
    }
}

TEST_F(Builder, NeighboursShareATreeWhereTheSettingsAllow)
{
    // The second point is x away from the first. At 5 it is beyond both the join distance of 3 and
    // the link length of 4.
    const struct {
        float x, joinHeight, maxJoinDistance, maxLinkLength;
        std::size_t trees;
        bool ownBody;
    } cases[] = {
        {1.5f, 2, 3, 4, 1, false}, // the head joins
        {1.5f, 2, 1, 4, 1, true},  // heads may not, so the body merges
        {1.5f, 2, 1, 2, 2, true},  // nor is a steep link within reach
        {1.5f, 5, 1, 4, 2, true},  // the body starts below the join height
        {1.5f, 6, 3, 4, 2, true},  // and so does the head
        {5, 2, 3, 4, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        parameters.joinHeight = c.joinHeight;
        parameters.maxJoinDistance = c.maxJoinDistance;
        parameters.maxLinkLength = c.maxLinkLength;
        SupportsBuilder builder = makeBuilder();
        ASSERT_TRUE(builder.buildSupport(under(0)) && builder.buildSupport(under(c.x)));

        const auto trees = builder.graph().trees();
        EXPECT_EQ(trees.size(), c.trees);
        // A point that joins must not bring a second foot into the shared tree.
        EXPECT_EQ(std::ranges::count(roles(trees.back()), Foot), 1);
        // The last edge comes from the second point. It is part of the tip only if the head joined
        // directly, without a body of its own.
        EXPECT_EQ(trees.back().edges.back().role != Tip, c.ownBody);
    }
}

// The nodes are put into the index by hand. In turn the cases show: a node straight below counts
// from 1 to 3 away, both included; a radius of 0.30 is enough and 0.29 is not; a slope of 45
// degrees is allowed and 1.25 across for 1 down is too flat; a node behind the beam is passed over
// for a farther one; and of two equally near nodes the one added last wins, on whichever side it
// lies.
TEST_F(Builder, HeadJoinsTheNearestNodeThatIsThickSteepAndInSight)
{
    // A beam that hides the node at y = 1.5: the line to it from the head comes down to height 4
    // at y = 0.75, inside the beam.
    addObstacle({-1.5f, 0.7f, 3.5f}, {1.5f, 1, 4});
    const struct {
        std::vector<sSupportsGraphNode> nodes; // relative to the head
        std::optional<std::uint32_t> expected;
    } cases[] = {
        {{{{0, 0, -1}, 0.45f}}, 0},
        {{{{0, 0, -3}, 0.45f}}, 0},
        {{{{0, 0, -0.99f}, 0.45f}, {{0, 0, -3.01f}, 0.45f}}, {}},
        {{{{0, 0, -1.5f}, 0.29f}, {{0, 0, -2}, 0.30f}, {{0, 0, -2.5f}, 0.45f}}, 1},
        {{{{1.25f, 0, -1}, 0.45f}, {{1.5f, 0, -1.5f}, 0.45f}}, 1},
        {{{{0, 1.5f, -2}, 0.45f}, {{0, -1.5f, -2.25f}, 0.45f}}, 1},
        {{{{1, 0, -2}, 0.45f}, {{-1, 0, -2}, 0.45f}}, 1},
        {{{{-1, 0, -2}, 0.45f}, {{1, 0, -2}, 0.45f}}, 1},
    };
    const Float3 head{0, 0, 5};
    for (const auto& c : cases) {
        NodeIndex index(kScale);
        for (std::uint32_t i = 0; i < c.nodes.size(); ++i)
            index.add({{voxel(head + c.nodes[i].position), c.nodes[i].radius}, {i, 0}});
        const auto found = findHeadJoin(makeRules(), index, voxel(head));
        // The node's number was stored as its tree, so the tree tells which node was found.
        EXPECT_EQ(found ? std::optional(found->edge.tree) : std::nullopt, c.expected) << &c - cases;
    }
}

TEST_F(Builder, ManualPointOverAModelGetsAPillarOrADoublePillar)
{
    // The gap between floor and ceiling decides. A gap of 2 is within a drop of 3 and gives a
    // pillar; gaps of 5 against 3 and of 2 against 1 give a double one, and 0.5 has no room for
    // either.
    const struct {
        float floorHeight, maxStubDrop;
        std::optional<SupportKind> expected;
    } cases[] = {{4, 3, SupportKind::Pillar},
                 {1, 3, SupportKind::DoublePillar},
                 {4, 1, SupportKind::DoublePillar},
                 {5.5f, 0, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        clearObstacles();
        addObstacle({-8, -5, 6}, {8, 5, 7});
        addObstacle({-8, -5, 0}, {8, 5, c.floorHeight});
        parameters.maxStubDrop = c.maxStubDrop;
        SupportsBuilder builder = makeBuilder();
        // The floor is in the way to the plate, so an automatic point is refused. It must leave no
        // tree behind, as the count below includes it.
        EXPECT_FALSE(builder.buildSupport(under(0)));
        ASSERT_EQ(builder.buildSupport(under(0, PointKind::Manual)), c.expected.has_value());
        ASSERT_EQ(builder.graph().trees().size(), c.expected ? 1u : 0u);
        if (!c.expected)
            continue;

        // One unbroken vertical line that presses a little into both surfaces.
        const sSupportTree& tree = builder.graph().trees()[0];
        EXPECT_EQ(tree.kind, c.expected);
        Box reach = initSupportShape(tree.edges[0].segment).bounds;
        EXPECT_NEAR(mm(reach.max).z, 6.08f, 0.03f);
        // The edges go downwards, and each has to start above the lowest point reached so far, or
        // the line would have a gap.
        for (const sSupportsGraphEdge& edge : tree.edges) {
            const Box bounds = initSupportShape(edge.segment).bounds;
            EXPECT_GT(bounds.max.z, reach.min.z);
            reach.add(bounds);
        }
        EXPECT_NEAR(mm(reach.min).z, c.floorHeight - 0.2f, 0.15f);
        // The point is at x = 0, so this bounds the radius and shows that nothing leans to that
        // side.
        EXPECT_LE(mm(reach.max).x, 0.451f);
    }
}

TEST_F(Builder, PointsThatCannotBeMeasuredAreRefused)
{
    SupportsBuilder builder = makeBuilder();
    // Manual, so that the values are refused and not the kind of point.
    const ModelAnchor manual{1, PointKind::Manual};
    for (const sSupportPoint& bad : {sSupportPoint{{NAN, 0, 0}, {0, 0, -1}, manual},
                                     {{0, 0, 1e20f}, {0, 0, -1}, manual},
                                     {{1e20f, 0, 0}, {0, 0, -1}, manual},
                                     {{0, 0, 0}, {0, 0, 0}, manual}})
        EXPECT_FALSE(builder.buildSupport(bad));
    EXPECT_TRUE(builder.graph().trees().empty());
}

TEST_F(Builder, RemovesOnlyTheLowHeadsOfOneModel)
{
    // Lowers the ceiling to 4 on one side. Three heads are then below the limit of 5, one of them
    // on model 2, and the head at x = 4 stays at 6.
    addObstacle({-8, -5, 4}, {-3, 5, 6});
    SupportsBuilder builder = makeBuilder();
    const sSupportPoint points[] = {point({-7, -3, 4}), point({-7, 3, 4}, PointKind::Automatic, 2), point({-6, -3, 4}),
                                    under(4)};
    for (const sSupportPoint& each : points)
        ASSERT_TRUE(builder.buildSupport(each));

    builder.removeSupportHeadsLowerThan(1, 5);
    const auto left = builder.graph().collectForSaving().points;
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].anchor.modelId, 2);
    EXPECT_EQ(left[1].anchor.localPosition.x, 4);
    // Two heads are left in two trees, so the trees that lost their heads are gone.
    EXPECT_EQ(builder.graph().trees().size(), 2u);
}

TEST_F(Builder, TipLayersMergeWhereTheyTouch)
{
    SupportsBuilder builder = makeBuilder();
    // A ball that reaches exactly from the first to the last height above the plate.
    const auto addLayers = [&](float first, float last, EdgeRole role) {
        const auto ball = SegmentDesc::ellipsoid({0, 0, kPlate + (first + last) / 2}, Float3::all((last - first) / 2));
        builder.graph().newTree(SupportKind::Tree, {{{ball, role}}});
    };
    addLayers(10, 20, Tip);
    addLayers(6, 8, Pillar);
    addLayers(3, 5, Tip);
    addLayers(12, 13, Tip);
    addLayers(0, 30, Body);

    std::vector<std::pair<int, int>> ranges;
    for (const TipLayerRange& range : builder.computeTipLayerRanges())
        ranges.emplace_back(range.firstLayer, range.layerCount);
    // Both ends count: 10 to 20 are 11 layers and take in 12 to 13. Layers 3 to 5 and 6 to 8 have
    // no layer between them and merge, while layer 9 separates them from the next. Pillars count
    // like tips, bodies do not, and the result is sorted although the trees were not.
    EXPECT_THAT(ranges, ElementsAre(std::pair(3, 6), std::pair(10, 11)));
}

} // namespace
} // namespace kelvane::test
