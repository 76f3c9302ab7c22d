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
    void addFlatRuns(int value, std::size_t runs) { add(RowFilter::None, int(runs) * kRunLength * magnitude(value)); }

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

// How many runs from the flat one at `start` on are flat too, all of its value: four runs at a time while they last.
std::size_t flatRunsFrom(std::span<const std::uint8_t> row, const std::uint8_t* rowAbove, std::size_t start)
{
    const PixelRun value = _mm_set1_epi8(char(row[start]));
    const auto isLevel = [&](std::size_t at) {
        return _mm_and_si128(_mm_cmpeq_epi8(loadRun(&row[at]), value), _mm_cmpeq_epi8(loadRun(&rowAbove[at]), value));
    };
    std::size_t end = start + kRunLength;
    for (; end + 4 * kRunLength <= row.size(); end += 4 * kRunLength) {
        const PixelRun level =
            _mm_and_si128(_mm_and_si128(isLevel(end), isLevel(end + kRunLength)),
                          _mm_and_si128(isLevel(end + 2 * kRunLength), isLevel(end + 3 * kRunLength)));
        if (!isAll(level, 0xFF))
            break;
    }
    for (; end + kRunLength <= row.size() && isAll(isLevel(end), 0xFF); end += kRunLength) {
    }
    return (end - start) / kRunLength;
}

} // namespace

RowFilter chooseRowFilter(std::span<const std::uint8_t> row, const std::uint8_t* rowAbove)
{
    FilterCosts costs;
    costs.addPixel(row[0], 0, rowAbove[0], 0);
    for (std::size_t start = 1; start < row.size(); start += kRunLength) {
        const std::size_t end = std::min(start + kRunLength, row.size());
        if (end - start == kRunLength && isFlat(&row[start], &rowAbove[start])) {
            const std::size_t runs = flatRunsFrom(row, rowAbove, start);
            costs.addFlatRuns(row[start], runs);
            start += (runs - 1) * kRunLength;
            continue;
        }
        for (std::size_t x = start; x < end; ++x)
            costs.addPixel(row[x], row[x - 1], rowAbove[x], rowAbove[x - 1]);
    }
    return costs.cheapest();
}

} // namespace kelvane
