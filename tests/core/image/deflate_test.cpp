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
    };
    // libpng's own settings first; the fast levels share the search for matches.
    const DeflateSettings settings[] = {
        {6, 15, 8, Z_FILTERED, 350},          {6, 15, 8, Z_DEFAULT_STRATEGY, kInputBytes},
        {9, 15, 9, Z_DEFAULT_STRATEGY, 4096}, {4, 10, 8, Z_FILTERED, 1000},
        {6, 9, 1, Z_DEFAULT_STRATEGY, 350},   {1, 15, 8, Z_DEFAULT_STRATEGY, 777},
        {6, 9, 8, Z_DEFAULT_STRATEGY, 1000},
    };
    for (const Bytes& input : inputs) {
        for (const DeflateSettings& setting : settings) {
            EXPECT_EQ(deflateInPieces(input, setting), deflateAsReleased(input, setting))
                << "input " << &input - inputs << ", level " << setting.level << ", window " << setting.windowBits;
        }
    }
}

} // namespace
} // namespace kelvane::test
