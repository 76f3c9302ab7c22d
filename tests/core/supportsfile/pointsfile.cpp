/*
 * Checks reading, filtering, deleting and cloning of support point files, mostly by comparing
 * whole byte strings. The sample from twoModels is turned into bytes, then cut, damaged or handed
 * to the library as it is. What the library should write is built by editing a second copy of the
 * sample by hand, so one byte out of place fails a test.
 */
#include "kvcore/supports/file/pointsfile.h"
#include "kvcore/supports/file/editpoints.h"

#include "support/coretest.h"
#include "support/pointsfiles.h"

#include <bit>
#include <functional>

namespace kelvane::test {
namespace {

using PointsFile = CoreTest;

HandWrittenPoints twoModels()
{
    HandWrittenPoints file;
    file.settings.push_back(file.settings[0]);
    file.settings[1][0] = 0.25f;
    // Model 3's points lie on either side of model 7's single one, so removing or copying 7 has to
    // pick from the middle. The only ring belongs to 7.
    file.points = {{3, 1, {1, 2, 3}}, {7, 2, {4, 5, 6}, {0.6f, 0, -0.8f}, 1}, {3, 2, {7, 8, 9}}};
    file.rings = {{7, {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}}}};
    return file;
}

TEST_F(PointsFile, EveryVersionComesBackAsVersionThreeWithTheMissingSettingsFilledIn)
{
    std::array<float, 14> current;
    current.fill(99);
    // Version 0 is told of only once its supports have been grown.
    const struct {
        int version, storedFields;
        const char* message;
    } cases[] = {{0, 4, nullptr}, {1, 8, "version 1 => 3"}, {2, 12, "version 2 => 3"}, {3, 14, nullptr}};

    for (const auto& [version, storedFields, message] : cases) {
        SCOPED_TRACE(version);
        SupportPointsFile file;
        // The strict read is given no current settings, so versions below 3 are refused for the
        // fields they lack.
        MemoryStream strict(twoModels().bytes(version)), in(strict.bytes), out;
        EXPECT_EQ(readPointsFile(strict, file), version < 3 ? kBadSupportPoints : kOk);

        // Leaves only the second read's lines to be counted. Both reads fill the same object, so
        // nothing left by a refused one may show up in the bytes written below.
        log.clear();
        ASSERT_EQ(readPointsFile(in, file, std::bit_cast<sTipSettings>(current)), kOk);
        EXPECT_EQ(log.count(message ? message : "Converted"), message ? 1 : 0);
        EXPECT_EQ(file.convertedFromVersion0, version == 0);

        HandWrittenPoints expected = twoModels();
        // Version 1 stores fields 0 to 7, for example, so 8 to 13 must come back as 99.
        for (auto& record : expected.settings)
            std::fill(record.begin() + storedFields, record.end(), 99.0f);
        ASSERT_EQ(writePointsFile(out, file), kOk);
        EXPECT_EQ(out.bytes, expected.bytes());
    }
}

TEST_F(PointsFile, AFileCutShortAnywhereIsRefused)
{
    for (int version = 0; version <= 3; ++version) {
        const std::string whole = twoModels().bytes(version);
        // Runs from the empty file to one byte short of the whole. Settings are passed so that an
        // old version is not refused for its missing fields instead.
        for (std::size_t size = 0; size < whole.size(); ++size) {
            MemoryStream in(whole.substr(0, size));
            SupportPointsFile file;
            ASSERT_EQ(readPointsFile(in, file, sTipSettings{}), kEndOfFile) << version << ", " << size;
        }
    }
}

TEST_F(PointsFile, DamagedFieldsAreRefusedBeforeAnythingIsAllocatedOrWritten)
{
    // The header takes 24 bytes, the two settings records 56 each and the three points 32 each, so
    // points start at 136 and rings at 232.
    constexpr std::size_t points = 24 + 2 * 56, rings = points + 3 * 32;
    constexpr std::uint32_t nan = 0x7FC00000;
    // A count of 0x8000000 points of 32 bytes makes 2^32, which is 0 in 32 bits. Settings index 2
    // is the first one past the two records.
    const struct {
        const char* field;
        std::size_t offset;
        std::uint32_t value;
        Status expected;
    } cases[] = {
        {"header size", 0, 28, kBadSupportPoints},
        {"settings size", 4, 60, kBadSupportPoints},
        {"point size", 8, 44, kBadSupportPoints},
        {"settings count", 12, 0x4000000, kEndOfFile},
        {"point count that wraps to zero bytes", 16, 0x8000000, kEndOfFile},
        {"ring count", 20, 0xFFFFFFFF, kEndOfFile},
        {"a setting", 24 + 16, nan, kBadSupportPoints},
        {"position", points + 8, nan, kBadSupportPoints},
        {"direction", points + 16, nan, kBadSupportPoints},
        {"settings index", points + 28, 2, kBadSupportPoints},
        {"ring parameters size", rings, 40, kBadSupportPoints},
        {"contour size", rings + 40, 0xFFFFFFF, kEndOfFile},
        {"contour point", rings + 44, nan, kBadSupportPoints},
    };
    for (const auto& [field, offset, value, expected] : cases) {
        MemoryStream in(twoModels().bytes()), out;
        in.bytes.replace(offset, 4, reinterpret_cast<const char*>(&value), 4);
        log.clear();
        // No point belongs to model 1, so the damage must be noticed even where nothing would be
        // removed.
        EXPECT_EQ(filterPoints(in, out, 1), expected) << field;
        EXPECT_TRUE(log.hasFailure("filterPoints") && out.bytes.empty()) << field;
    }
}

TEST_F(PointsFile, RemovingAModelKeepsTheSettingsAndTheLastOneLeavesNothingToWrite)
{
    HandWrittenPoints expected = twoModels();
    expected.points.erase(expected.points.begin() + 1);
    expected.rings.clear();

    MemoryStream in(twoModels().bytes()), without7, nothing;
    EXPECT_EQ(filterPoints(in, without7, 7), kOk);
    EXPECT_EQ(without7.bytes, expected.bytes());
    // Model 3 owns all that is left. The stream must not even be called, which an empty result
    // alone would not show.
    EXPECT_EQ(deleteModelPoints(without7, nothing, 3), kFalse);
    EXPECT_EQ(nothing.calls, 0);
}

TEST_F(PointsFile, CloningAppendsCopiesUnderTheNewId)
{
    HandWrittenPoints expected = twoModels();
    expected.points.emplace_back(expected.points[1]).modelId = 9;
    expected.rings.push_back({9, expected.rings[0].contour});

    bool cloned = false;
    MemoryStream in(twoModels().bytes()), with9, unchanged;
    EXPECT_EQ(cloneModelPoints(in, with9, 7, 9, cloned), kOk);
    EXPECT_TRUE(cloned);
    EXPECT_EQ(with9.bytes, expected.bytes());

    // Model 5 does not exist: the flag, still true from the first call, must be reset, and the
    // file is passed on unchanged.
    EXPECT_EQ(cloneModelPoints(with9, unchanged, 5, 6, cloned), kOk);
    EXPECT_FALSE(cloned);
    EXPECT_EQ(unchanged.bytes, with9.bytes);
}

} // namespace
} // namespace kelvane::test
