/*
 * Checks how the segments of a cut are closed into loops, by comparing the fast search for the
 * nearest earlier point, and the chaining built on it, with plain versions that try every
 * candidate. The inputs are spheres with missing triangles, loose triangles and coordinates that
 * overflow, underflow or tie. Where the plain chaining would take too long, only the balance of
 * the result is checked.
 */
#include "kvcore/crosssection/segments.h"
#include "kvcore/crosssection/nearestearlier.h"
#include "support/coretest.h"
#include "support/shapes.h"

#include <random>

namespace kelvane::test {
namespace {

using Segment = SectionSegments::Segment;

// Expects a position of at least 1. The strict comparison leaves ties with the lowest index, and a
// NaN distance never wins; if point 0 itself is at a NaN distance, it stays the answer.
std::uint32_t plainNearestBefore(std::span<const Float2> points, std::uint32_t position)
{
    const auto distance = [&](std::uint32_t other) { return lengthSquared(points[other] - points[position]); };
    std::uint32_t nearest = 0;
    for (std::uint32_t other = 1; other < position; ++other)
        if (distance(other) < distance(nearest))
            nearest = other;
    return nearest;
}

// Each loose end, last first, searches all those still waiting.
std::vector<Segment> plainChain(const std::vector<Float2>& points, std::vector<Segment> segments)
{
    // Counts segments leaving a point minus those arriving. Zero means balanced; any other value
    // makes the point a loose end.
    std::vector<int> surplus(points.size());
    for (const auto [from, to] : segments)
        ++surplus[from], --surplus[to];
    std::vector<std::uint32_t> waiting;
    for (std::uint32_t point = 0; point < points.size(); ++point)
        if (surplus[point] != 0)
            waiting.push_back(point);
    // Every segment adds one to one point and takes one from another, so the total is zero and the
    // last point left is balanced by itself.
    while (waiting.size() > 1) {
        const std::uint32_t end = waiting.back();
        waiting.pop_back();
        // A surplus of 2 adds two segments, both to the same nearest point.
        for (; surplus[end] != 0; surplus[end] += surplus[end] > 0 ? -1 : 1) {
            const auto distance = [&](std::uint32_t other) { return lengthSquared(points[other] - points[end]); };
            // The list is in rising order and min_element returns the first of equals, so ties go
            // to the lowest index.
            const std::uint32_t nearest = *std::min_element(waiting.begin(), waiting.end(),
                                                            [&](auto a, auto b) { return distance(a) < distance(b); });
            // A point with too many departures needs a segment that arrives, and the other way
            // round. The nearest point takes the opposite change and stays in the list, even if
            // that makes a balanced one loose again.
            segments.push_back(surplus[end] > 0 ? Segment{nearest, end} : Segment{end, nearest});
            surplus[nearest] += surplus[end] > 0 ? 1 : -1;
        }
    }
    return segments;
}

// Triangles that cross the plane z = 0 anywhere, and others whose vertical edges put their crossings on a grid, where
// many loose ends are equally far apart.
Triangles openSoup(std::mt19937& random, int count)
{
    std::uniform_real_distribution<float> anywhere(-40, 40), level(-1, 1);
    std::uniform_int_distribution<int> grid(-12, 12);
    Triangles soup;
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            soup.push_back({Float3{anywhere(random), anywhere(random), level(random)},
                            Float3{anywhere(random), anywhere(random), level(random)},
                            Float3{anywhere(random), anywhere(random), level(random)}});
        } else {
            const Float2 a{float(grid(random)), float(grid(random))}, b{float(grid(random)), float(grid(random))};
            const float side = random() % 2 ? 1 : -1;
            // The vertical edge crosses z = 0 exactly at a, and the edge from there to b crosses
            // halfway between them.
            soup.push_back({Float3{a.x, a.y, side}, Float3{a.x, a.y, -side}, Float3{b.x, b.y, side}});
        }
    }
    return soup;
}

class Chaining : public CoreTest {
protected:
    // The scene ends with this call, so the result must not depend on it.
    SectionSegments cut(const Triangles& triangles)
    {
        Scene scene;
        SectionSegments segments(0);
        segments.sliceMesh(*addModel(scene, triangles));
        return segments;
    }
};

TEST_F(Chaining, BridgesAsSearchingEveryLooseEndWould)
{
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        Triangles model = sphere({0, 0, 0}, 20, 400 + 100 * round);
        // Dropping about a quarter of the triangles opens the sphere's outline in many places.
        std::erase_if(model, [&](const Triangle&) { return random() % 4 == 0; });
        SectionSegments segments = cut(joined(model, openSoup(random, 50 * round)));
        // Must be computed first, since chainSegments changes the segments in place.
        const std::vector<Segment> expected = plainChain(segments.points(), segments.segments());

        segments.chainSegments();
        ASSERT_EQ(segments.segments().size(), expected.size()) << round;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Order and direction must match too, not just the set of bridges.
            ASSERT_EQ(segments.segments()[i].from, expected[i].from) << round << " " << i;
            ASSERT_EQ(segments.segments()[i].to, expected[i].to) << round << " " << i;
        }
    }
}

TEST_F(Chaining, NearestEarlierPointMatchesThePlainSearchOnOddValues)
{
    // The square of 3e38 overflows to infinity and that of 1e-30 underflows to zero, so very
    // different points can end up equally far away.
    const float oddValues[] = {INFINITY, -INFINITY, NAN, 3e38f, -3e38f, 1e-30f, -1e-30f, 2e-45f, 0.0f, -0.0f};
    std::mt19937 random(3);
    for (int round = 0; round < 40; ++round) {
        // Fewer odd values in later rounds, so that the finite points also decide.
        const unsigned oddness = 2 + round;
        std::vector<Float2> points(300);
        for (Float2& point : points) {
            const auto coordinate = [&] {
                // Half the coordinates are odd in the first round and about one in 41 in the last.
                // The others are multiples of 0.5 from -2 to 2, which gives many ties.
                return random() % oddness == 0 ? oddValues[random() % std::size(oddValues)]
                                               : float(int(random() % 9) - 4) / 2;
            };
            point = {coordinate(), coordinate()};
        }
        // Where the first points are infinitely far from all, a tie decides.
        if (round % 2 == 0)
            points[0] = {INFINITY, 0.5f}, points[1] = {3e38f, 1};
        const NearestEarlierPoint nearest(points);
        for (std::uint32_t position = 1; position < points.size(); ++position)
            ASSERT_EQ(nearest.before(position), plainNearestBefore(points, position)) << round << " " << position;
    }
}

TEST_F(Chaining, HundredThousandLooseEndsAreBridged)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> anywhere(-80, 80), level(-1, 1);
    Triangles soup(70000);
    for (Triangle& triangle : soup)
        for (Float3& corner : triangle)
            corner = {anywhere(random), anywhere(random), level(random)};
    SectionSegments segments = cut(soup);
    // A triangle crosses the plane unless its three corners lie on one side, so about three
    // quarters of 70000 do, some 52500, with two loose ends each.
    ASSERT_GT(segments.segments().size(), 50000u);

    segments.chainSegments();
    std::vector<int> surplus(segments.points().size());
    for (const auto [from, to] : segments.segments())
        ++surplus[from], --surplus[to];
    // Every point must be left as often as it is reached, which is what closed loops need.
    EXPECT_TRUE(std::ranges::all_of(surplus, [](int balance) { return balance == 0; }));
}

TEST_F(Chaining, LooseEndsTooCloseToTellApartGoToTheFirst)
{
    // Their squared distances all underflow to zero.
    std::vector<Float2> points(100000);
    // The largest offset is about 1e-25, and its square, 1e-50, is below the smallest float. All
    // distances are therefore equal, and a search that looks only for something closer can never
    // stop early.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {float(i) * 1e-30f, float(i % 7) * 1e-30f};
    const NearestEarlierPoint nearest(points);
    for (std::uint32_t position = 1; position < points.size(); ++position)
        ASSERT_EQ(nearest.before(position), 0u) << position;
}

} // namespace
} // namespace kelvane::test
