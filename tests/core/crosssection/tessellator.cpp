/*
 * Checks the tessellator from outside: contours go in through addContour(), one tessellate() call
 * ends each round, and the triangles are measured instead of compared one by one, so that another
 * valid split would pass too.
 */
#include "kvcore/crosssection/libtess2/tessellator.h"
#include "support/coretest.h"

namespace kelvane::test {
namespace {

using Tessellating = CoreTest;

TEST_F(Tessellating, WindingRuleDecidesAndCrossingsAreMarked)
{
    // Two counter-clockwise squares that overlap by 1, and a clockwise one apart.
    const std::vector<Float2> points = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {3, 1},
                                        {3, 3}, {1, 3}, {5, 0}, {5, 2}, {7, 2}, {7, 0}};
    // The winding is 1 on 6 units of the overlapping pair, 2 on their overlap of 1 and -1 on the
    // separate square of 4. Odd takes 6 + 4, NonZero 6 + 1 + 4 and Positive 6 + 1.
    const std::pair<WindingRule, float> cases[] = {
        {WindingRule::Odd, 10}, {WindingRule::NonZero, 11}, {WindingRule::Positive, 7}};
    for (const auto& [rule, expectedArea] : cases) {
        Tessellator tessellator;
        for (const int first : {0, 4, 8})
            tessellator.addContour(std::span(points).subspan(first, 4));
        const auto [vertices, sources, indices] = tessellator.tessellate(rule).value();

        // Twice the signed area: a clockwise triangle would lower the sum.
        float area = 0;
        for (std::size_t i = 0; i < indices.size(); i += 3)
            area +=
                cross(vertices[indices[i + 1]] - vertices[indices[i]], vertices[indices[i + 2]] - vertices[indices[i]]);
        EXPECT_EQ(area / 2, expectedArea);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            // The input points are distinct, so the index is unambiguous. The crossings (2, 1) and
            // (1, 2) are not among them.
            const auto place = std::find(points.begin(), points.end(), vertices[i]);
            EXPECT_EQ(sources[i],
                      place == points.end() ? Tessellation::kCreated : std::uint32_t(place - points.begin()));
        }
    }
}

TEST_F(Tessellating, ContoursWithoutAreaGiveNoTriangleAndBadOnesFail)
{
    for (const std::vector<Float2>& flat : {std::vector<Float2>{{1, 1}}, {{0, 0}, {1, 1}}, {{1, 1}, {1, 1}, {1, 1}}}) {
        Tessellator tessellator;
        tessellator.addContour(flat);
        // An error and an empty result both pass here.
        EXPECT_TRUE(tessellator.tessellate(WindingRule::Odd).value_or(Tessellation()).indices.empty());
    }
    for (const std::vector<Float2>& bad : {std::vector<Float2>{}, {{0, 0}, {1, NAN}, {0, 1}}}) {
        Tessellator tessellator;
        tessellator.addContour(bad);
        // The message has to come from this contour, not from the one before.
        log.clear();
        EXPECT_FALSE(tessellator.tessellate(WindingRule::Odd));
        EXPECT_TRUE(log.contains("tessTesselate failed."));
    }
}

} // namespace
} // namespace kelvane::test
