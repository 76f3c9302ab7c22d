/*
 * Picks one of PNG's five filters for a row by libpng's rule of thumb: the one whose residuals,
 * read as signed bytes, have the smallest sum of magnitudes. chooseRowFilter walks along the row
 * and adds to FilterCosts in the quickest way that fits: stretches of one value, sixteen pixels
 * with SSE2, or single pixels. The three ways must give the same sums, or the choice would depend
 * on how the row was divided.
 */
#include "kvcore/image/rowfilter.h"

#include "kvcore/image/pixelruns.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace kelvane {
namespace {

int magnitude(int residual)
{
    // The cast takes the residual modulo 256, as PNG stores it: 250 becomes -6 and counts 6, and
    // 128 becomes -128 and counts 128.
    return std::abs(std::int8_t(residual));
}

int paethPredictor(int left, int above, int aboveLeft)
{
    // These are the distances from left + above - aboveLeft to its three parts: 10, 20 and 12 give
    // 18, at distances 8, 2 and 6, so above wins. Ties go to left, then above.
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

    // Sixteen pixels at once, as addPixel would add them one after the other.
    void addRun(const std::uint8_t* run, const std::uint8_t* above)
    {
        // Reads one byte before each pointer, so a run cannot begin at the first pixel.
        const PixelRun value = loadRun(run), left = loadRun(run - 1), up = loadRun(above), upLeft = loadRun(above - 1);
        // _mm_avg_epu8 rounds up where PNG rounds down, so 1 comes off when the sum is odd: 3 and
        // 6 give 5 - 1 = 4.
        const PixelRun average =
            _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), _mm_set1_epi8(1)));
        add(RowFilter::None, magnitudes(value));
        add(RowFilter::Sub, magnitudes(_mm_sub_epi8(value, left)));
        add(RowFilter::Up, magnitudes(_mm_sub_epi8(value, up)));
        add(RowFilter::Average, magnitudes(_mm_sub_epi8(value, average)));
        add(RowFilter::Paeth, magnitudes(_mm_sub_epi8(value, paethPredictors(left, up, upLeft))));
    }

    // Where a pixel equals all its neighbours, every prediction is right.
    void addFlatRuns(int value, std::size_t runs) { add(RowFilter::None, int(runs) * kRunLength * magnitude(value)); }

    // The first of equal costs wins, so a tie goes to the filter with the lower number.
    RowFilter cheapest() const { return RowFilter(std::ranges::min_element(costs_) - costs_.begin()); }

private:
    // The sum of the residuals' magnitudes as signed bytes.
    static int magnitudes(PixelRun residuals)
    {
        // Flipping the bits and subtracting -1 negates the negative bytes; -128 becomes 128, which
        // the unsigned sums take rightly. _mm_sad_epu8 leaves one sum in each 64-bit half.
        const PixelRun negative = _mm_cmpgt_epi8(_mm_setzero_si128(), residuals);
        const PixelRun sums =
            _mm_sad_epu8(_mm_sub_epi8(_mm_xor_si128(residuals, negative), negative), _mm_setzero_si128());
        return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }

    // mask ? ifSet : ifClear, bit by bit.
    static __m128i select(__m128i mask, __m128i ifSet, __m128i ifClear)
    {
        return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
    }

    // paethPredictor for sixteen pixels, in two halves of eight 16-bit lanes.
    static PixelRun paethPredictors(PixelRun left, PixelRun up, PixelRun upLeft)
    {
        const auto half = [](__m128i left, __m128i up, __m128i upLeft) {
            const auto absolute = [](__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); };
            const __m128i leftStep = _mm_sub_epi16(up, upLeft), upStep = _mm_sub_epi16(left, upLeft);
            const __m128i toLeft = absolute(leftStep), toAbove = absolute(upStep);
            const __m128i toAboveLeft = absolute(_mm_add_epi16(leftStep, upStep));
            // The tests of paethPredictor negated, so that ties still fall to left, then above.
            const __m128i notLeft =
                _mm_or_si128(_mm_cmpgt_epi16(toLeft, toAbove), _mm_cmpgt_epi16(toLeft, toAboveLeft));
            return select(notLeft, select(_mm_cmpgt_epi16(toAbove, toAboveLeft), upLeft, up), left);
        };
        const PixelRun zero = _mm_setzero_si128();
        const auto low = [zero](PixelRun run) { return _mm_unpacklo_epi8(run, zero); };
        const auto high = [zero](PixelRun run) { return _mm_unpackhi_epi8(run, zero); };
        return _mm_packus_epi16(half(low(left), low(up), low(upLeft)), half(high(left), high(up), high(upLeft)));
    }

    void add(RowFilter filter, int cost) { costs_[std::size_t(filter)] += cost; }

    std::array<int, 5> costs_{};
};

// Whether a run, the pixel to its left and the pixels above them all have one value.
bool isFlat(const std::uint8_t* run, const std::uint8_t* above)
{
    // If the run equals itself shifted by one pixel, it has one value throughout, its left
    // neighbour included.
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
    // The run at `start` is known to be flat. With 100 flat pixels and start 1, a block of four
    // leads from 17 to 81 and a single run to 97: 6 runs.
    std::size_t end = start + kRunLength;
    for (; end + 4 * kRunLength <= row.size(); end += 4 * kRunLength) {
        const PixelRun level =
            _mm_and_si128(_mm_and_si128(isLevel(end), isLevel(end + kRunLength)),
                          _mm_and_si128(isLevel(end + 2 * kRunLength), isLevel(end + 3 * kRunLength)));
        if (!isAll(level, 0xFF))
            break;
    }
    // Also finds the flat runs at the front of the block that stopped the loop above.
    for (; end + kRunLength <= row.size() && isAll(isLevel(end), 0xFF); end += kRunLength) {
    }
    return (end - start) / kRunLength;
}

} // namespace

RowFilter chooseRowFilter(std::span<const std::uint8_t> row, const std::uint8_t* rowAbove)
{
    FilterCosts costs;
    // PNG takes the missing pixels to the left of a row as 0. The row must not be empty.
    costs.addPixel(row[0], 0, rowAbove[0], 0);
    for (std::size_t start = 1; start < row.size(); start += kRunLength) {
        const std::size_t end = std::min(start + kRunLength, row.size());
        if (end - start == kRunLength && isFlat(&row[start], &rowAbove[start])) {
            const std::size_t runs = flatRunsFrom(row, rowAbove, start);
            costs.addFlatRuns(row[start], runs);
            // The loop's own step adds the last run: three runs from 1 set start to 33, then 49.
            start += (runs - 1) * kRunLength;
            continue;
        }
        if (end - start == kRunLength) {
            costs.addRun(&row[start], &rowAbove[start]);
            continue;
        }
        // Just the last, incomplete run comes here: of 40 pixels, 33 to 39.
        for (std::size_t x = start; x < end; ++x)
            costs.addPixel(row[x], row[x - 1], rowAbove[x], rowAbove[x - 1]);
    }
    return costs.cheapest();
}

} // namespace kelvane
