/*
 * Checks the PNG codec against a plain use of libpng: written files must match it byte for byte,
 * and files it encodes must load back unchanged. Loading is also tried with unwanted formats,
 * flipped bits, a short stream and a failing read, which must give distinguishable status codes.
 * Streams in memory serve the loading tests, and a scratch folder those that write files.
 */
#include "kvcore/image/pngcodec.h"

#include "support/coretest.h"
#include "support/images.h"
#include "support/memorystream.h"
#include "support/scratchfolder.h"

#include <filesystem>
#include <fstream>

namespace kelvane::test {
namespace {

MemoryStream streamOf(const Bytes& bytes)
{
    return MemoryStream({bytes.begin(), bytes.end()});
}

class Png : public CoreTest {
protected:
    // Opens the file anew on each call, so it sees the latest write; a file that cannot be opened
    // gives no bytes.
    Bytes readFile() const
    {
        std::ifstream in(std::filesystem::path(file), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    const ScratchFolder folder;
    // Built from the folder's path, so the folder has to be declared before it.
    const Path file = appendPath(folder.path(), "image.png");
    const Image8 grain = makeImage({50, 21}, [](int x, int y) { return noise(x, y); });
    Image8 loaded;
};

// Between them, these make each of the five row filters win, and tie.
TEST_F(Png, WritesTheBytesOfPlainLibpng)
{
    // A disc of radius 30 around (40, 33) with a soft rim: at (11, 33) the value is 900 - 841 =
    // 59, at (10, 33) it is 0.
    const auto disc = [](int x, int y) { return std::clamp(900 - (x - 40) * (x - 40) - (y - 33) * (y - 33), 0, 255); };
    const std::function<int(int, int)> patterns[] = {
        [](int, int) { return 0; },
        [](int, int) { return 128; },
        [](int x, int y) { return noise(x, y); },
        [](int x, int y) { return x * 5 + y * 3 + noise(x, y) % 4; },
        [](int x, int y) { return noise(x / 19, y / 3) % 3 * 100; },
        [](int x, int y) { return noise(x, y) % 40 == 0 ? noise(y, x) : 255; },
        [](int x, int) { return noise(x, 0); },
        [](int, int y) { return noise(0, y); },
        disc,
        [&](int x, int y) { return disc(x, y) ^ disc(x + 3, y - 2); },
    };
    // One buffer serves all images, so leftovers of a longer file before would show up in the
    // comparison.
    Bytes png;
    for (const Int2 size : {Int2{96, 70}, Int2{33, 9}, Int2{2, 30}, Int2{1, 30}, Int2{40, 1}}) {
        for (const auto& pattern : patterns) {
            const Image8 image = makeImage(size, pattern);
            ASSERT_EQ(writeGrayscale(png, image), kOk);
            EXPECT_EQ(png, encodePlainPng(image)) << size.x << " wide, pattern " << &pattern - patterns;
        }
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Png, LoadsEightBitGreyOfTheRequiredSizeOnly)
{
    for (const bool interlaced : {false, true}) {
        MemoryStream stream = streamOf(encodePlainPng(grain, {.interlaced = interlaced}));
        ASSERT_EQ(loadGrayscale(loaded, stream), kOk);
        EXPECT_EQ(loaded, grain);
    }
    MemoryStream deep = streamOf(encodePlainPng(grain, {.bitDepth = 16}));
    EXPECT_EQ(loadGrayscale(loaded, deep), kInvalidArg);
    MemoryStream otherSize = streamOf(encodePlainPng(grain));
    // The sides are swapped, so a check of the pixel count alone would let this through.
    EXPECT_EQ(loadGrayscale(loaded, otherSize, Int2{21, 50}), kInvalidArg);
    MemoryStream tooWide = streamOf(encodePlainPng(blackImage({32767, 1}), {.bitDepth = 4}));
    EXPECT_EQ(loadGrayscale(loaded, tooWide), kInvalidArg);
}

TEST_F(Png, DamageAndReadFailuresEndTheLoad)
{
    const Bytes png = encodePlainPng(grain);
    // These hit the signature, the width in the header, the middle of the file, and the checksum
    // just before the 12 bytes of the end chunk.
    for (const std::size_t position : {std::size_t(1), std::size_t(18), png.size() / 2, png.size() - 14}) {
        MemoryStream damaged = streamOf(png);
        damaged.bytes[position] ^= 1;
        EXPECT_EQ(loadGrayscale(loaded, damaged), kFail) << position;
    }
    EXPECT_EQ(log.count("PNG error: "), 4);

    // A stream that ends too early is told apart from damaged content.
    MemoryStream truncated = streamOf({png.begin(), png.end() - 40});
    EXPECT_EQ(loadGrayscale(loaded, truncated), kEndOfFile);

    MemoryStream failing = streamOf(png);
    // The stream's own error has to come back, not the general failure that damage gives.
    failing.failingCall = 3;
    EXPECT_EQ(loadGrayscale(loaded, failing), kStreamFailure);
    EXPECT_TRUE(log.contains("iStreamForRead::Read railed: 0x80070070"));
}

TEST_F(Png, WritesFiles)
{
    ASSERT_EQ(writeGrayscale(file, grain), kOk);
    EXPECT_EQ(readFile(), encodePlainPng(grain));

    // The pixels hold 0 and 2, which are indices into the palette and not shades.
    ASSERT_EQ(writePalettized(file, makeImage({7, 3}, [](int x, int y) { return (x + y) % 2 * 2; })), kOk);
    const Bytes png = readFile();
    // The signature takes 8 bytes, the chunk's length and type 8, and width and height 8, so the
    // bit depth is at 24.
    EXPECT_EQ(Bytes(&png[24], &png[26]), (Bytes{2, 3})) << "bit depth and colour type";
    // The header chunk ends at 33, and 8 bytes of length and type follow. The four colours are
    // black, green, white and yellow.
    EXPECT_EQ(Bytes(&png[41], &png[53]), (Bytes{0, 0, 0, 0, 255, 0, 255, 255, 255, 255, 255, 0})) << "palette";
    // Index 2 is white, so it decodes to 255.
    EXPECT_EQ(decodePlainPng(png), makeImage({7, 3}, [](int x, int y) { return (x + y) % 2 * 255; }));

    EXPECT_EQ(writeGrayscale(file, Image8()), kPointer);
    // The path treats an existing file as a folder, so nothing can be opened there.
    EXPECT_TRUE(failed(writeGrayscale(appendPath(file, "no folder.png"), grain)));
    EXPECT_TRUE(log.hasFailure("writeGrayscale"));
}

} // namespace
} // namespace kelvane::test
