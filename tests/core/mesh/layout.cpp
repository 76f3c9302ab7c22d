/*
 * Places blocks on the plate with Layout::autoTranslate and checks where they land. Single cases
 * compare the chosen centre with a known one; the last test keeps feeding placed blocks back in as
 * neighbours until no room is left.
 */
#include "kvcore/layout/layout.h"
#include "kvcore/mesh/queries.h"
#include "support/coretest.h"
#include "support/shapes.h"

namespace kelvane::test {
namespace {

using Placement = CoreTest;

LayoutItem block(Float2 size, Float2 center = {})
{
    const Float3 half = {size.x / 2, size.y / 2, 1};
    return {modelMesh(box(-half, half)), Matrix::translation({center.x, center.y, 0})};
}

TEST_F(Placement, ChoosesThePlaceByTheNeighbours)
{
    // A copy 4 wide lands at -(4 + 1) = -5. In the third case the neighbour reaches the edge at
    // -22 - 2 = -24, so the copy goes to -22 + 5 = -17. The close neighbours leave gaps of 0.98
    // and 0.97: a shortfall of 0.02 is accepted, 0.03 is not.
    const struct {
        const char* what;
        std::vector<LayoutItem> others;
        Float2 size, center;
    } cases[] = {
        {"a copy goes to the left", {block({4, 6})}, {4, 6}, {-5, 0}},
        {"a wide copy goes in front", {block({6, 4})}, {6, 4}, {0, -5}},
        {"to the right at the plate's edge", {block({4, 6}, {-22, 3})}, {4, 6}, {-17, 3}},
        {"nearly a copy is centred", {block({4, 6})}, {4, 6.0625f}, {-5, 0}},
        {"slightly too close is fine", {block({4, 6}), block({2, 2}, {-8.98f, 0})}, {4, 6}, {-5, 0}},
        {"too close is not", {block({4, 6}), block({2, 2}, {-8.97f, 0})}, {4, 6}, {5, 0}},
        {"another size fills the corner", {block({10, 4}, {0, -3}), block({4, 5}, {-3, 2.5f})}, {5, 5}, {2.5f, 2.5f}},
    };
    for (const auto& [what, others, size, center] : cases) {
        LayoutItem item = block(size, {1, 1});
        EXPECT_EQ(Layout::autoTranslate(others, item, {.spacing = 1}), kOk) << what;
        EXPECT_EQ(item.transform, Matrix::translation({center.x, center.y, 0})) << what;
        // The item now stands where it should, so a second call reports that nothing had to move.
        EXPECT_EQ(Layout::autoTranslate(others, item, {.spacing = 1}), kFalse) << what;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Placement, FillsThePlateWithoutOverlapAndThenGivesUp)
{
    std::vector<LayoutItem> placed = {block({7, 5})};
    for (;;) {
        LayoutItem item = block({3.0f + placed.size() % 4, 6.0f - placed.size() % 3});
        if (Layout::autoTranslate(placed, item, {.spacing = 2}) != kOk) {
            EXPECT_EQ(item.transform, Matrix());
            break;
        }
        ASSERT_FALSE(exceedsBuildVolume(*item.mesh, item.transform));
        const Box own = transformedBounds(*item.mesh, item.transform);
        for (const LayoutItem& other : placed) {
            const Box theirs = transformedBounds(*other.mesh, other.transform);
            // In each axis the larger difference is the distance, negative where the boxes
            // overlap; a gap along x or y alone is enough.
            const Float3 gap = max(own.min - theirs.max, theirs.min - own.max);
            ASSERT_GE(std::max(gap.x, gap.y), 2 - 0.025f);
        }
        placed.push_back(item);
    }
    EXPECT_GE(placed.size(), 15u);
    EXPECT_EQ(log.count("Layout::autoTranslate found no place to go"), 1);
}

} // namespace
} // namespace kelvane::test
