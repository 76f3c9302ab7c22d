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
        // Runs of thousands of bytes, whose matches fill whole blocks of the smallest buffer, and are broken off there.
        makeBytes([](int at) { return at % 4099 < 7 ? noise(at, 5) : 0; }),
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
