/*
 * Checks how support parameters are validated, converted to and from tip settings, and turned into
 * a plate level and sets of directions. Validation is tested by overwriting one field at a time in
 * a copy of good parameters, so a refusal can be traced to that field. The directions come from a
 * cache that outlives a call, so the order of calls in the last test matters.
 */
#include "yard.h"

#include <bit>
#include <cstring>

namespace kelvane::test {
namespace {

using SupportSettings = Yard;

TEST_F(SupportSettings, ValuesThatAreNotFiniteAreRefusedInEveryField)
{
    ASSERT_EQ(checkSupportsParameters(parameters), kOk);
    // Writes by byte offset, and the type of the value decides how many bytes change. Copying
    // bytes avoids access to a double at offset 4, which is not aligned for it.
    const auto checkWith = [&](std::size_t offset, auto value) {
        SupportsParameters changed = parameters;
        std::memcpy(reinterpret_cast<char*>(&changed) + offset, &value, sizeof value);
        return checkSupportsParameters(changed);
    };
    for (const float value : {NAN, INFINITY, -INFINITY}) {
        // Four doubles lie at offsets 4, 12, 20 and 28; from 36 on the fields are taken as floats
        // of four bytes.
        for (std::size_t offset = 4; offset < 36; offset += 8)
            EXPECT_EQ(checkWith(offset, double(value)), kInvalidArg) << offset;
        // The loop runs to the end of the struct, so a float added later is checked as well. The
        // reserved field is the one that may hold anything.
        for (std::size_t offset = 36; offset < sizeof parameters; offset += 4)
            EXPECT_EQ(checkWith(offset, value), offset == offsetof(SupportsParameters, reserved0) ? kOk : kInvalidArg)
                << offset;
    }
    for (std::size_t offset = 4; offset < 36; offset += 8)
        EXPECT_EQ(checkWith(offset, 0.0), kInvalidArg) << offset;
}

TEST_F(SupportSettings, SizesMustBeUsableButLimitsMayBeAnything)
{
    using P = SupportsParameters;
    const struct {
        float P::*field;
        float value;
        Status expected;
    } cases[] = {
        {&P::areaSpacing, 0, kInvalidArg},      {&P::routeStep, -1, kInvalidArg}, {&P::routeStep, 1e-6f, kInvalidArg},
        {&P::tipRadius, 0, kInvalidArg},        {&P::headLength, 0, kInvalidArg}, {&P::bodyRadius, 1e30f, kInvalidArg},
        {&P::clearanceRadius, -1, kInvalidArg}, {&P::clearanceRadius, 0, kOk},    {&P::minPointDistance, -1, kOk},
        {&P::maxLinkLength, FLT_MAX, kOk},      {&P::maxJoinDistance, 0, kOk},    {&P::headLength, 1, kOk},
    };
    // The index printed on failure is the position in the table, counted from 0.
    for (const auto& c : cases) {
        P changed = parameters;
        changed.*c.field = c.value;
        EXPECT_EQ(checkSupportsParameters(changed), c.expected) << &c - cases;
    }
}

TEST_F(SupportSettings, TipSettingsKeepTheOrderOfTheFile)
{
    using Values = std::array<float, 14>;
    const Values defaults{0.15f, 0.5f, 0.8f, 0.5f, 0.35f, 0.45f, 50, 35, 2, 1.5f, 1, 3, 1.5f, 0.5f};
    // The bit cast compiles only while the settings are exactly as large as 14 floats.
    EXPECT_EQ(std::bit_cast<Values>(tipSettingsOf(parameters)), defaults);

    // The defaults repeat some values, which could hide a swap; these are all different.
    const sTipSettings counted{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const SupportsParameters adopted = withTipSettings(parameters, counted);
    EXPECT_TRUE(tipSettingsOf(adopted) == counted);
    // A round trip alone would miss two fields swapped in both directions, so one field is checked
    // by name.
    EXPECT_EQ(adopted.footRadiusY, 13);
}

TEST_F(SupportSettings, PlateLiesAtHalfTheBuildHeightBelowTheOrigin)
{
    EXPECT_EQ(plateLevel(defaultSupportsParameters()), -800);
    env.geometry.buildSizeZ = 80.125;
    // 16 layers per mm at 2 per voxel make 8 voxels per mm, so half of 80.125 mm is 320.5 voxels,
    // and the level goes down to the next whole one.
    EXPECT_EQ(plateLevel(parameters), -321);
}

TEST_F(SupportSettings, DirectionsAreTheSteepVerticesOfTwoSpheres)
{
    // The lower halves without the equator: (66 - 16) / 2 and (1026 - 64) / 2.
    const auto all = precalculateDownDirections(-0.001f, -0.9f);
    EXPECT_EQ(all->stem.size(), 25u);
    // The fine set leaves out the 25 directions that the coarse one already holds.
    EXPECT_EQ(all->highResolutionStem.size(), 481u - 25);
    EXPECT_EQ(all->stem[0], (Float3{0, 0, -1}));
    EXPECT_TRUE(std::ranges::is_sorted(all->stem, {}, &Float3::z));
    // Straight down, and four at 22.5 degrees.
    EXPECT_EQ(all->body, std::vector(all->stem.begin(), all->stem.begin() + 5));

    // With the log emptied first, silence shows that the same limits are served from the cache.
    log.clear();
    EXPECT_EQ(precalculateDownDirections(-0.001f, -0.9f), all);
    EXPECT_TRUE(log.lines().empty());

    // The body limit of 0 is wider than the stem limit here, yet bodies get no more than the 5
    // stem directions.
    EXPECT_EQ(precalculateDownDirections(-0.9f, 0)->body.size(), 5u);
    EXPECT_TRUE(log.contains("cached 5 possible directions for stems"));
    EXPECT_EQ(all->stem.size(), 25u) << "sets in use must not change";
}

} // namespace
} // namespace kelvane::test
