/*
 * Scales the pixels of a layer by how brightly lit their neighbourhood is. After the checks on
 * options and image, apply copies the image into a frame of zeros, and a RunFilter then overwrites
 * the image run by run from that copy, because the blur needs neighbours that are still
 * unfiltered. Black runs stay as they are, runs with nothing but full light in reach take one
 * constant, and the rest go through a blur along columns and then along rows.
 */
#include "kvcore/slicing/save/edgedetector.h"

#include "kvcore/image/pixelruns.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/numeric.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

namespace kelvane {
namespace {

constexpr int kReach = 3;
constexpr int kTaps = 2 * kReach + 1;

bool isOn(const EdgeFilterOptions& options)
{
    return options.mode != EdgeFilterMode::Off && (options.interiorLevel < 255 || options.edgeLevel < 255);
}

// The same taps serve along rows and along columns.
using Kernel = std::array<std::uint16_t, kTaps>;

// The taps add up to 62, 254, 16 and 64, so RunFilter derives its divisor from them. They may not
// add up to more than 257: a column sum is at most 255 times that and has to fit 16 bits. The
// largest here reaches 64770.
std::optional<Kernel> kernelOf(EdgeFilterMode mode)
{
    switch (mode) {
    case EdgeFilterMode::Blur5x5: return Kernel{0, 6, 15, 20, 15, 6, 0};
    case EdgeFilterMode::Blur7x7: return Kernel{8, 28, 56, 70, 56, 28, 8};
    case EdgeFilterMode::Precise5x5: return Kernel{0, 1, 4, 6, 4, 1, 0};
    case EdgeFilterMode::Precise7x7: return Kernel{1, 6, 15, 20, 15, 6, 1};
    default: return {};
    }
}

// Filters a run of pixels at a time. Nearly all of a layer's runs are black or lie deep inside, and need no blur.
class RunFilter {
public:
    // The divisor brings the squared blur to 0..255, the index range of levels_. With taps that
    // add up to 16, full light sums to 255 * 16 * 16 = 65280 and gives 255, while half of that
    // gives 63.
    RunFilter(const Kernel& kernel, const EdgeFilterOptions& options, std::ptrdiff_t pitch)
        : kernel_(kernel), pitch_(pitch),
          blurDivisor_(255 * square(square(std::accumulate(kernel.begin(), kernel.end(), 0.0))))
    {
        for (unsigned blur = 0; blur <= 255; ++blur)
            levels_[blur] =
                std::uint8_t(scaleByLevel(blur, options.interiorLevel) + scaleByLevel(255 - blur, options.edgeLevel));
    }

    // `out` holds a copy of the run to begin with.
    void filter(const std::uint8_t* run, std::span<std::uint8_t> out) const
    {
        if (isAll(loadRun(run), 0))
            return;
        if (isDeepInside(run))
            std::ranges::fill(out, levels_[255]);
        else
            filterNearEdge(run, out);
    }

private:
    bool isDeepInside(const std::uint8_t* run) const
    {
        PixelRun common = loadRun(run);
        // In each row the two loads, shifted three pixels left and right, overlap and together
        // cover the run and its margins on both sides.
        for (int dy = -kReach; dy <= kReach; ++dy) {
            const std::uint8_t* row = run + dy * pitch_;
            common = _mm_and_si128(common, _mm_and_si128(loadRun(row - kReach), loadRun(row + kReach)));
        }
        return isAll(common, 255);
    }

    void filterNearEdge(const std::uint8_t* run, std::span<std::uint8_t> out) const
    {
        // Entry x belongs to the column kReach to the left of pixel x, so the seven entries from x
        // on are centred on that pixel.
        std::array<std::uint16_t, kRunLength + 2 * kReach> columnSums{};
        for (int tap = 0; tap < kTaps; ++tap) {
            const std::uint8_t* row = run + (tap - kReach) * pitch_ - kReach;
            for (std::size_t x = 0; x < columnSums.size(); ++x)
                columnSums[x] += kernel_[tap] * row[x];
        }
        for (std::size_t x = 0; x < out.size(); ++x) {
            const int sum = std::inner_product(kernel_.begin(), kernel_.end(), &columnSums[x], 0);
            // Both operands are whole numbers below 2^48, so the quotient rounds down as that of integers would.
            const int blur = truncateToInt(square(double(sum)) / blurDivisor_);
            out[x] = std::uint8_t(scaleByLevel(run[x], levels_[blur]));
        }
    }

    Kernel kernel_;
    std::ptrdiff_t pitch_;
    double blurDivisor_;
    std::array<std::uint8_t, 256> levels_; // by squared blur
};

} // namespace

Status EdgeDetector::apply(Image8& image, const EdgeFilterOptions& options)
{
    if (!isOn(options))
        return kFalse;
    const std::optional<Kernel> kernel = kernelOf(options.mode);
    if (!kernel)
        return KV_FAIL(kInvalidArg);
    if (image.isEmpty())
        return kOk;

    copyWithMargins(image);
    const RunFilter runFilter(*kernel, options, pitch_);
    for (std::int32_t y = 0; y < image.height(); ++y)
        for (std::int32_t x = 0; x < image.width(); x += kRunLength)
            runFilter.filter(original(x, y), std::span(image.row(y) + x, std::min(kRunLength, image.width() - x)));
    return kOk;
}

void EdgeDetector::copyWithMargins(const Image8& image)
{
    // The width is rounded up so that the last run can be loaded whole: with runs of 16, a width
    // of 20 takes 32 + 6 = 38 bytes a row.
    pitch_ = alignUp(image.width(), kRunLength) + 2 * kReach;
    original_.assign(std::size_t(pitch_) * (image.height() + 2 * kReach), 0);
    for (std::int32_t y = 0; y < image.height(); ++y)
        std::copy_n(image.row(y), image.width(), original(0, y));
}

std::uint8_t* EdgeDetector::original(std::int32_t x, std::int32_t y)
{
    return original_.data() + (y + kReach) * pitch_ + (x + kReach);
}

} // namespace kelvane
