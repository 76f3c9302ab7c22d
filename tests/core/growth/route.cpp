/*
 * Checks the search for a support's way down to the plate, and the one for the stem below a head,
 * in scenes built from box obstacles. Random scenes compare routeDown with a plain recursive
 * search that is slow but simple; further tests drive it into dead ends, thousands of steps and
 * directions that need not descend. Parameters and obstacles are set before makeRules is called,
 * because the rules are derived from them.
 */
#include "yard.h"

#include "kvcore/supports/struct/routesearch.h"
#include "kvcore/supports/struct/stemsearch.h"

#include <random>

namespace kelvane::test {
namespace {

using RouteDown = Yard;
using StemSearch = Yard;

// Tries every order of steps and remembers nothing. The step ends come out deepest first.
bool exhaustiveRoute(const GrowthRules& rules, Float3 from, std::size_t side, std::vector<Float3>& stepEnds)
{
    const BuilderLimits& limits = rules.limits;
    // Direction 0 comes before the side direction, and a side of 0 would only repeat it, so it is
    // then listed once.
    for (const std::size_t direction : side ? std::vector<std::size_t>{0, side} : std::vector<std::size_t>{0}) {
        const Float3 step = rules.directions->body[direction] * rules.toVoxels(rules.parameters.routeStep);
        // Needs a step whose z is not zero. The recursion also relies on z falling with each step,
        // or it would not end.
        const auto atHeight = [&](float z) { return from + step * ((z - from.z) / step.z); };
        const bool lands = from.z + step.z < limits.footLevel;
        const Float3 to = lands ? atHeight(limits.footLevel) : from + step;
        const auto foot = SegmentDesc::halfEllipsoid(atHeight(limits.plateZ), limits.footRadii + limits.clearance);

        if (rules.testSegment(SegmentDesc::capsule(from, to, limits.bodyRadius + limits.clearance)) &&
            (lands ? rules.testSegment(foot) : exhaustiveRoute(rules, to, side, stepEnds))) {
            // Reached only on success, so a failed search leaves the list untouched and the caller
            // can test it for emptiness.
            stepEnds.push_back(to);
            return true;
        }
    }
    return false;
}

TEST_F(RouteDown, FindsTheFirstRouteThatAnExhaustiveSearchFinds)
{
    std::mt19937 random(7);
    const auto between = [&](float low, float high) { return low + (high - low) * float(random() % 1000) / 1000; };
    int detours = 0, failures = 0;
    for (int scene = 0; scene < 30; ++scene) {
        clearObstacles();
        for (int obstacle = 0; obstacle < 6; ++obstacle) {
            const Float3 centre{between(-2.5f, 2.5f), between(-2.5f, 2.5f), between(0.2f, 5)};
            addObstacle(centre - Float3{0.8f, 0.8f, 0.2f}, centre + Float3{0.8f, 0.8f, 0.2f});
        }
        const GrowthRules rules = makeRules();
        const Float3 start = voxel({0.01f, 0.02f, 6.63f});
        std::vector<Float3> expected;
        // Sides are tried in the order of the directions and the first success ends the loop,
        // which fixes the one route to expect.
        for (std::size_t side = 0; side < rules.directions->body.size() && expected.empty(); ++side)
            exhaustiveRoute(rules, start, side, expected);
        std::ranges::reverse(expected);

        const auto route = routeDown(rules, start);
        // No route counts as zero steps. The assertion must stop the test on a mismatch, because
        // the loop below indexes the route by the expected steps.
        ASSERT_EQ(route ? route->stepEnds.size() : 0, expected.size()) << scene;
        for (std::size_t step = 0; step < expected.size(); ++step)
            EXPECT_TRUE(near(route->stepEnds[step], expected[step], 0.01f)) << scene;
        failures += !route;
        detours += route && route->footCentre.xy() != start.xy();
    }
    // Guards the comparison itself: scenes that were all free or all blocked would prove little.
    EXPECT_GT(detours, 5);
    EXPECT_GT(failures, 0);
}

// Without a memory of dead ends this would try 2 to the 38 orders of steps.
TEST_F(RouteDown, GivesUpWhereNoFootFits)
{
    parameters.routeStep = 2;
    parameters.bodyAngle = 25;
    // Yard's volume reaches 13 mm to either side in y, less than this radius.
    parameters.footRadiusY = 14;
    EXPECT_FALSE(routeDown(makeRules(), voxel({0, 0, 78})));
}

TEST_F(RouteDown, ManyShortStepsNeedNoStack)
{
    parameters.routeStep = 0.02f;
    const auto route = routeDown(makeRules(), voxel({0, 0, 500}));
    ASSERT_TRUE(route);
    // About 24,978 steps, far too many for one level of recursion each.
    EXPECT_NEAR(route->stepEnds.size(), (500 - 0.45) / 0.02, 1);
}

TEST_F(RouteDown, EndsEvenWhenBodiesMayRunLevelOrUpwards)
{
    parameters.stemAngle = parameters.bodyAngle = 120;
    parameters.routeStep = 6;
    parameters.footRadiusY = 14;
    // One start below the 0.45 mm where the previous test's route ends, and one above it.
    for (const float height : {0.4f, 5.0f})
        EXPECT_FALSE(routeDown(makeRules(), voxel({0, 0, height})));
}

TEST_F(StemSearch, LeadsStraightDownFromACeilingAndAwayFromAWall)
{
    addObstacle({-5, -5, 10}, {5, 5, 11});
    const Float3 head = voxel({0, 0, 9.925f});
    // The stem is 1.5 mm long: 9.925 - 1.5 = 8.425.
    EXPECT_TRUE(near(mm(chooseStemDirection(makeRules(), head).value()), {0, 0, 8.425f}));

    addObstacle({0.5f, -5, 5}, {2, 5, 10});
    EXPECT_LT(mm(chooseStemDirection(makeRules(), head).value()).x, -0.5f);

    // The earlier wall still stands, so a gap of 0.9 mm is left.
    addObstacle({-2, -5, 5}, {-0.4f, 5, 10});
    EXPECT_FALSE(chooseStemDirection(makeRules(), head));
}

TEST_F(StemSearch, FallsBackOnFinerDirections)
{
    // Straight down is the only coarse direction within this angle.
    parameters.stemAngle = 20;
    addObstacle({0.4f, -5, 5}, {2, 5, 8.7f});
    const Float3 end = mm(chooseStemDirection(makeRules(), voxel({0, 0, 10})).value());
    EXPECT_LT(end.x, -0.1f);
    // A stem of 1.5 mm at exactly 20 degrees would end at about 8.59, so a lower end shows that
    // the angle was kept.
    EXPECT_LT(end.z, 10 - 1.5 * std::cos(toRadians(20)));
}

} // namespace
} // namespace kelvane::test
