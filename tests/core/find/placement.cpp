/*
 * Compares the placing of support points with a slow search over all pixels of an area, then
 * checks the minimum distance and the input that is skipped or refused. The slow search takes the
 * pixel farthest from the centre, walks inwards from it, places a point and drops the pixels
 * around it, until none is left.
 */
#include "kvcore/supports/find/emplacesupports.h"
#include "kvcore/supports/settings.h"
#include "kvcore/utils/numeric.h"

#include "pixelsets.h"
#include "support/coretest.h"
#include "support/supportsparameters.h"

namespace kelvane::test {
namespace {

template <class Predicate>
UnsupportedArea makeArea(Int2 origin, Int2 size, int layer, const Predicate& isSet)
{
    return {origin.x, origin.y, origin.x + size.x, origin.y + size.y, layer, makeRaster(size, isSet)};
}

UnsupportedArea speck(Int2 at, int layer)
{
    // Rounds down to the corner of the tile: (510, 54) gives (504, 48).
    const Int2 origin{at.x & ~7, at.y & ~7};
    return makeArea(origin, {8, 8}, layer, [&](Int2 p) { return origin + p == at; });
}

// Walks the rounded straight line, where a tie goes forward.
Int2 slowWalk(Int2 from, Int2 to, const PixelSet& pixels)
{
    // One step per pixel of the longer direction, so no pixel of the line is skipped. With equal
    // ends there is no step and the start is returned.
    const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    Int2 last = from;
    for (int step = 1; step <= steps; ++step) {
        const Double2 way = ((to - from) * step).as<double>() / steps;
        const Int2 next = from + Int2{roundAway(way.x), roundAway(way.y)};
        if (!pixels.contains(next))
            break;
        last = next;
    }
    return last;
}

// The set must not be empty, as its size divides. Every round ends with a point on a remaining
// pixel, and erases at least that one because the whole radius is 1 or more, so the loop ends.
std::vector<Int2> slowPlacement(PixelSet pixels, float radius)
{
    // Half the count makes the division round to the nearest pixel. The centre stays the same
    // while pixels are dropped.
    Int2 center = Int2{1, 1} * int(pixels.size() / 2);
    for (const Int2 pixel : pixels)
        center += pixel;
    center = center / int(pixels.size());

    const int whole = int(std::ceil(radius));
    std::vector<Int2> points;
    while (!pixels.empty()) {
        // Among equally far pixels the first in tile order is taken.
        const Int2 rim = *std::ranges::max_element(pixels, {}, [&](Int2 p) { return lengthSquared(p - center); });
        const Float2 inwards = (center - rim).as<float>();
        Int2 target = center;
        // Adding and subtracting the rim repeats the rounding of floats of that size, which can
        // decide the cut to whole pixels. With radius 0.5 the cut gives 0 and the point stays on
        // the rim.
        if (lengthSquared(center - rim) > whole * whole)
            target =
                rim + (rim.as<float>() + inwards / length(inwards) * (radius - 0.9999f) - rim.as<float>()).as<int>();
        points.push_back(slowWalk(rim, target, pixels));
        std::erase_if(pixels, [&](Int2 p) { return inDisk(p - points.back(), whole); });
    }
    return points;
}

class Placement : public CoreTest {
protected:
    SupportsSettings settings{
        .voxelMin = {-512, 1024, -896}, .plateZ = -800, .parameters = defaultSupportsParameters()};
    // An old point, which must not survive a successful call.
    std::vector<Float3> points{{1, 2, 3}};
};

TEST_F(Placement, MatchesTheSearchOverAllPixels)
{
    const UnsupportedArea areas[] = {
        makeArea({16, 8}, {48, 40}, 7, [](Int2) { return true; }),
        makeArea({64, 0}, {56, 56}, 8,
                 [](Int2 p) {
                     // The integer division keeps squared distances from 350 to 699: a ring whose
                     // centre is not part of it, so that walks end at its inner edge.
                     return lengthSquared(p - Int2{27, 27}) / 350 == 1;
                 }),
        makeArea({0, 80}, {72, 24}, 9, [](Int2 p) { return p.x / 3 == p.y || p.x < 2; }),
        speck({3, 5}, 9),
    };
    settings.parameters.minPointDistance = 0;

    for (const float radius : {0.5f, 5.0f, 10.625f, 80.0f}) {
        // Divided by a power of two, so the product with 32 is exactly the radius again.
        settings.parameters.areaSpacing = radius / 32;
        settings.parameters.voxelsPerMmX = 32;
        std::vector<Float3> expected;
        for (const UnsupportedArea& area : areas) {
            // The height counts from the plate at -800, not from the volume's corner at -896.
            for (const Int2 p : slowPlacement(pixelsOf(area.mask), radius))
                expected.push_back(Int3{p.x + area.x0 - 512, p.y + area.y0 + 1024, area.layer - 800}.as<float>());
        }
        ASSERT_EQ(emplaceSupports(settings, areas, points), kOk);
        EXPECT_TRUE(points == expected) << radius;
    }
}

TEST_F(Placement, PointsKeepTheMinimumDistanceInMillimetres)
{
    settings.parameters.voxelsPerMmY = 20;
    settings.parameters.layersPerVoxel = 2;
    const struct {
        Int3 offset;
        bool kept;
    } cases[] = {{{39, 0, 0}, false}, {{40, 0, 0}, true}, {{0, -19, 0}, false},  {{0, -20, 0}, true},
                 {{0, 0, 9}, false},  {{0, 0, 10}, true}, {{-23, 11, 5}, false}, {{-24, 12, 6}, true}};
    // The cases amount to 40, 20 and 10 steps per millimetre along x, y and z and a minimum of 1.
    // The last but one has a squared distance of 0.33 + 0.30 + 0.25 = 0.88, the last 3 * 0.36 =
    // 1.08.
    for (const auto& [offset, kept] : cases) {
        const UnsupportedArea areas[] = {speck({510, 54}, 8), speck(Int2{510, 54} + offset.xy(), 8 + offset.z)};
        ASSERT_EQ(emplaceSupports(settings, areas, points), kOk);
        EXPECT_EQ(points.size(), kept ? 2u : 1u) << offset.x << " " << offset.y << " " << offset.z;
    }
}

TEST_F(Placement, EmptyAreasAreSkippedAndNoSpacingIsRefused)
{
    const UnsupportedArea areas[] = {{}, makeArea({}, {8, 8}, 1, [](Int2) { return false; }), speck({3, 5}, 2)};
    ASSERT_EQ(emplaceSupports(settings, areas, points), kOk);
    EXPECT_EQ(log.count("emplaceSupports: empty area"), 2);
    EXPECT_EQ(points.size(), 1u);

    // NAN needs its own case, because it is neither above nor below a limit.
    for (const float spacing : {0.0f, -1.0f, NAN}) {
        settings.parameters.areaSpacing = spacing;
        EXPECT_EQ(emplaceSupports(settings, areas, points), kInvalidArg);
    }
    // A refused call leaves the earlier points.
    EXPECT_EQ(points.size(), 1u);
}

} // namespace
} // namespace kelvane::test
