// Our copy of zlib is altered for speed on long runs; what it writes must stay what zlib as released writes.
#include <zlib.h>

#include "deflatepieces.h"
#include "support/images.h"

#include <gtest/gtest.h>

namespace kelvane::test {

std::vector<std::uint8_t> deflateAsReleased(std::span<const std::uint8_t> input, const DeflateSettings& settings);

namespace {

// Over 64 KiB, so that the largest window slides.
constexpr int kInputBytes = 70'000;

template <class Function>
Bytes makeBytes(const Function& byteAt)
{
    Bytes bytes(kInputBytes);
    for (int at = 0; at < kInputBytes; ++at)
        bytes[at] = std::uint8_t(byteAt(at));
    return bytes;
}

// Runs of every length up to some hundreds, with values that change now and then, and a long run to the very end.
Bytes runs()
{
    Bytes bytes;
    for (int run = 0; bytes.size() < kInputBytes - 5000; ++run)
        bytes.insert(bytes.end(), noise(run, 1) % 700 + 1, std::uint8_t(noise(run, 2) % 4 == 0 ? noise(run, 3) : 0));
    bytes.resize(kInputBytes, 0);
    return bytes;
}

// What a filtered layer gives libpng: rows of a filter byte and pixels, a lit disc with grey edges in the dark.
Bytes layerRows()
{
    constexpr int kWidth = 349;
    return makeBytes([](int at) {
        const int x = at % (kWidth + 1) - 1, y = at / (kWidth + 1);
        if (x < 0)
            return y % 3;
        const int inside = 9000 - (x - 170) * (x - 170) - (y - 100) * (y - 100);
        return std::clamp(inside / 8, 0, 255);
    });
}

// Runs of thousands of bytes, whose matches fill whole blocks of the smallest buffer, and are broken off there.
Bytes longRuns()
{
    return makeBytes([](int at) { return at % 4099 < 7 ? noise(at, 5) : 0; });
}

TEST(Deflate, WritesTheBytesOfReleasedZlib)
{
    const Bytes inputs[] = {
        runs(),
        layerRows(),
        makeBytes([](int at) { return noise(at, 0); }),
        makeBytes([](int at) { return at % 3 == 0 ? 7 : at % 5; }),
        makeBytes([](int at) { return noise(at / 40, 1) % 3 == 0 ? noise(at, 2) : 0; }),
        // Short runs of a few values, whose strings' chains reach back as far as the window lets them.
        makeBytes([](int at) { return noise(at / 13, 4) % 4; }),
        longRuns(),
    };
    // libpng's own settings first; the fast levels share the search for matches.
    const DeflateSettings settings[] = {
        {6, 15, 8, Z_FILTERED, 350},          {6, 15, 8, Z_DEFAULT_STRATEGY, kInputBytes},
        {9, 15, 9, Z_DEFAULT_STRATEGY, 4096}, {4, 10, 8, Z_FILTERED, 1000},
        {6, 9, 1, Z_DEFAULT_STRATEGY, 350},   {1, 15, 8, Z_DEFAULT_STRATEGY, 777},
        {6, 9, 8, Z_DEFAULT_STRATEGY, 1000},  {5, 15, 1, Z_FILTERED, kInputBytes},
    };
    for (const Bytes& input : inputs) {
        for (const DeflateSettings& setting : settings) {
            EXPECT_EQ(deflateInPieces(input, setting), deflateAsReleased(input, setting))
                << "input " << &input - inputs << ", level " << setting.level << ", window " << setting.windowBits;
        }
    }
}

// deflateTune's limits take the place of all four of the level's, so that the level only chooses the greedy search
// (1 to 3) or the lazy one (4 to 9). The tunes are those that no level has.
TEST(Deflate, WritesTheBytesOfReleasedZlibUnderAnyTune)
{
    const Bytes inputs[] = {runs(), longRuns()};
    // Good length, laziness, nice length, longest chain.
    const DeflateTune tunes[] = {
        // Too little laziness to look for a match at all, and the least that looks.
        {4, 0, 258, 4096},
        {4, 1, 258, 4096},
        {4, 2, 258, 4096},
        {4, 3, 258, 4096},
        // A match of any length is long enough; and more than any match.
        {8, 16, 1, 128},
        {8, 16, 3, 128},
        {32, 300, 300, 64},
        // One candidate; a count of none, which wraps round to no limit; a count quartered to none, and so to no limit;
        // and a good length that no match reaches.
        {8, 32, 128, 1},
        {8, 32, 128, 0},
        {0, 32, 258, 3},
        {300, 32, 258, 16},
    };
    // Both searches, on the whole input and in flushed pieces: after a flush, the lazy search starts afresh, inside a
    // run as well.
    for (const Bytes& input : inputs) {
        for (const DeflateTune& tune : tunes) {
            for (const DeflateSettings& setting :
                 {DeflateSettings{3, 15, 8, Z_DEFAULT_STRATEGY, 1000, Z_SYNC_FLUSH, tune},
                  DeflateSettings{4, 15, 8, Z_DEFAULT_STRATEGY, kInputBytes, Z_NO_FLUSH, tune},
                  DeflateSettings{6, 15, 8, Z_DEFAULT_STRATEGY, 1000, Z_SYNC_FLUSH, tune},
                  DeflateSettings{9, 12, 9, Z_FILTERED, 700, Z_BLOCK, tune}}) {
                EXPECT_EQ(deflateInPieces(input, setting), deflateAsReleased(input, setting))
                    << "input " << &input - inputs << ", tune " << &tune - tunes << ", level " << setting.level;
            }
        }
    }
}

// deflateParams in the middle of the input, inside runs and between them: to a level of the other search, to storing,
// to strategies that look for no strings, and between lazy levels, which goes on without ending the block. And
// deflateReset, after which the links of the stream before are left for the next, which may not insert those strings.
TEST(Deflate, WritesTheBytesOfReleasedZlibAcrossChangesOfSettings)
{
    struct Case {
        int level;
        int strategy;
        std::size_t piece;
        std::vector<DeflateChange> changes;
        int flush = Z_NO_FLUSH;
    };
    constexpr int kDefault = Z_DEFAULT_STRATEGY, kFiltered = Z_FILTERED;
    const Case cases[] = {
        {1, kDefault, 1000, {{20'000, 9, kDefault}}},
        {9, kDefault, 1000, {{20'000, 1, kDefault}}},
        {6, kDefault, 4096, {{15'000, 0, kDefault}, {40'000, 6, kDefault}}},
        {6, kFiltered, 350, {{10'350, 6, Z_RLE}, {30'100, 6, kFiltered}, {50'000, 6, kDefault}}},
        {6, kDefault, 350, {{10'000, 6, Z_HUFFMAN_ONLY}, {30'000, 3, kDefault}, {50'000, 6, kDefault}}},
        {4, kDefault, kInputBytes, {{8'195, 9, kDefault}, {16'390, 5, kFiltered}}},
        {2, kDefault, 777, {{5'000, 6, kDefault}, {12'000, 2, kDefault}, {30'003, 7, kDefault}}, Z_FULL_FLUSH},
        {6, kDefault, 2000, {{4'099, 1, kDefault}, {8'198, 6, Z_FIXED}, {12'297, 6, kDefault}}},
        {1, kDefault, 1000, {{30'000, 6, kDefault, true}, {50'000, 9, kFiltered, true}}},
        {6, kDefault, 350, {{10'000, 6, Z_RLE, true}, {20'000, 6, kDefault, true}, {45'000, 2, kDefault, true}}},
    };
    const Bytes inputs[] = {runs(), longRuns(), layerRows()};
    for (const Bytes& input : inputs) {
        for (const Case& change : cases) {
            const DeflateSettings setting{
                change.level, 15, 8, change.strategy, change.piece, change.flush, std::nullopt, change.changes};
            EXPECT_EQ(deflateInPieces(input, setting), deflateAsReleased(input, setting))
                << "input " << &input - inputs << ", case " << &change - cases;
        }
    }
}

// Runs of a few values, of random lengths and now and then broken by noise, under random settings: where the search
// for matches along runs could go wrong, at the window's limit, at the end of a chain or of the input, and in pieces.
TEST(Deflate, WritesTheBytesOfReleasedZlibForRandomRuns)
{
    constexpr int kStrategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED};
    for (int trial = 0; trial < 60; ++trial) {
        int draw = 0;
        const auto random = [&](std::uint32_t range) { return noise(trial, draw++, 7) % range; };
        const int longest = 1 + int(random(600));
        Bytes input(1000 + random(kInputBytes - 1000));
        for (std::size_t at = 0; at < input.size();) {
            const std::size_t run = std::min(input.size() - at, std::size_t(1 + random(longest)));
            const bool noisy = random(8) == 0;
            const std::uint8_t value = std::uint8_t(random(3) * 127);
            for (std::size_t end = at + run; at < end; ++at)
                input[at] = noisy ? std::uint8_t(random(256)) : value;
        }
        const DeflateSettings setting{1 + int(random(9)), 9 + int(random(7)), 1 + int(random(9)),
                                      kStrategies[random(2)], 1 + random(5000)};
        EXPECT_EQ(deflateInPieces(input, setting), deflateAsReleased(input, setting))
            << "trial " << trial << ", level " << setting.level << ", window " << setting.windowBits;
    }
}

} // namespace
} // namespace kelvane::test
