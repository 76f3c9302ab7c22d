#include "kvcore/image/rowfilter.h"

#include "kvcore/image/pixelruns.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace kelvane {
namespace {

int magnitude(int residual)
{
    return std::abs(std::int8_t(residual));
}

int paethPredictor(int left, int above, int aboveLeft)
{
    const int toLeft = std::abs(above - aboveLeft);
    const int toAbove = std::abs(left - aboveLeft);
    const int toAboveLeft = std::abs(left + above - 2 * aboveLeft);
    return toLeft <= toAbove && toLeft <= toAboveLeft ? left : toAbove <= toAboveLeft ? above : aboveLeft;
}

class FilterCosts {
public:
    void addPixel(int value, int left, int above, int aboveLeft)
    {
        add(RowFilter::None, magnitude(value));
        add(RowFilter::Sub, magnitude(value - left));
        add(RowFilter::Up, magnitude(value - above));
        add(RowFilter::Average, magnitude(value - (left + above) / 2));
        add(RowFilter::Paeth, magnitude(value - paethPredictor(left, above, aboveLeft)));
    }

    // Where a pixel equals all its neighbours, every prediction is right.
    void addFlatRun(int value) { add(RowFilter::None, kRunLength * magnitude(value)); }

    RowFilter cheapest() const { return RowFilter(std::ranges::min_element(costs_) - costs_.begin()); }

private:
    void add(RowFilter filter, int cost) { costs_[std::size_t(filter)] += cost; }

    std::array<int, 5> costs_{};
};

// Whether a run, the pixel to its left and the pixels above them all have one value.
bool isFlat(const std::uint8_t* run, const std::uint8_t* above)
{
    const PixelRun pixels = loadRun(run);
    const auto differenceTo = [pixels](const std::uint8_t* other) { return _mm_xor_si128(pixels, loadRun(other)); };
    return isAll(_mm_or_si128(differenceTo(run - 1), _mm_or_si128(differenceTo(above), differenceTo(above - 1))), 0);
}

} // namespace

RowFilter chooseRowFilter(std::span<const std::uint8_t> row, const std::uint8_t* rowAbove)
{
    FilterCosts costs;
    costs.addPixel(row[0], 0, rowAbove[0], 0);
    for (std::size_t start = 1; start < row.size(); start += kRunLength) {
        const std::size_t end = std::min(start + kRunLength, row.size());
        if (end - start == kRunLength && isFlat(&row[start], &rowAbove[start])) {
            costs.addFlatRun(row[start]);
            continue;
        }
        for (std::size_t x = start; x < end; ++x)
            costs.addPixel(row[x], row[x - 1], rowAbove[x], rowAbove[x - 1]);
    }
    return costs.cheapest();
}

} // namespace kelvane
