/*
 * Checks EdgeDetector against a slow, direct form of the same filter. filterDirectly blurs around
 * each pixel, turns the result into a level between edge and interior, and scales the pixel by it.
 * apply() must give equal images for each kernel, size and pair of levels tried, or leave the
 * image alone when the filter is off or unknown.
 */
#include "kvcore/slicing/save/edgedetector.h"

#include "support/coretest.h"
#include "support/images.h"

#include <numeric>

namespace kelvane::test {
namespace {

Image8 filterDirectly(const Image8& image, const std::vector<int>& taps, int interiorLevel, int edgeLevel)
{
    const int reach = int(taps.size()) / 2;
    // 64 bits are needed: the taps of mode 7 add up to 254, and 254 to the fourth power alone
    // passes 32 bits.
    const std::int64_t k = std::accumulate(taps.begin(), taps.end(), 0);
    return makeImage(image.size(), [&](int x, int y) {
        std::int64_t sum = 0;
        // Pixels beyond the border are left out of the sum but not of the divisor, so they count
        // as black.
        for (int v = std::max(y - reach, 0); v <= std::min(y + reach, image.height() - 1); ++v)
            for (int u = std::max(x - reach, 0); u <= std::min(x + reach, image.width() - 1); ++u)
                sum += taps[u - x + reach] * taps[v - y + reach] * image.row(v)[u];
        const int blur = int(sum * sum / (255 * k * k * k * k));
        // The two halves are rounded down apart. With blur 63 and levels 201 and 77 they give 49 +
        // 57 = 106, where one common division would give 107.
        return image.row(y)[x] * (blur * interiorLevel / 255 + (255 - blur) * edgeLevel / 255) / 255;
    });
}

// Lit up to three borders, with single holes far enough apart to leave an interior, and a band of grain.
int layerPixel(int x, int y)
{
    return x > 110 ? 0 : y > 10 && y < 15 ? noise(x, y) : noise(x, y) % 300 == 0 ? 200 : 255;
}

TEST(EdgeFilter, MatchesTheTwoDimensionalFormula)
{
    const std::pair<EdgeFilterMode, std::vector<int>> kernels[] = {
        {EdgeFilterMode(5), {6, 15, 20, 15, 6}},
        {EdgeFilterMode(7), {8, 28, 56, 70, 56, 28, 8}},
        {EdgeFilterMode(21), {1, 4, 6, 4, 1}},
        {EdgeFilterMode(23), {1, 6, 15, 20, 15, 6, 1}},
    };
    // One detector serves every size, so anything it kept from a larger image would show in a
    // smaller one.
    EdgeDetector detector;
    for (const auto& [mode, taps] : kernels) {
        for (const Int2 size : {Int2{144, 80}, Int2{37, 20}, Int2{2, 1}}) {
            for (const auto& [interior, edge] : {std::pair{255, 0}, {100, 255}, {201, 77}}) {
                Image8 image = makeImage(size, layerPixel);
                const Image8 expected = filterDirectly(image, taps, interior, edge);
                ASSERT_EQ(detector.apply(image, {mode, std::uint8_t(interior), std::uint8_t(edge)}), kOk);
                EXPECT_EQ(image, expected) << "mode " << int(mode) << ", levels " << interior << " and " << edge;
            }
        }
    }
}

TEST(EdgeFilter, LeavesTheImageAloneWhenOffOrUnknown)
{
    const Image8 original = makeImage({32, 20}, layerPixel);
    Image8 image = original;
    EdgeDetector detector;
    EXPECT_EQ(detector.apply(image, {EdgeFilterMode::Off, 10, 10}), kFalse);
    // With both levels at 255 the formula returns each pixel unchanged, so this counts as off.
    EXPECT_EQ(detector.apply(image, {EdgeFilterMode::Blur5x5, 255, 255}), kFalse);
    EXPECT_EQ(detector.apply(image, {EdgeFilterMode(6), 10, 10}), kInvalidArg);
    EXPECT_EQ(image, original);
}

} // namespace
} // namespace kelvane::test
