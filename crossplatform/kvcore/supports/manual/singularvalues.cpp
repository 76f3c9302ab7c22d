#include "kvcore/supports/manual/singularvalues.h"

#include "kvcore/utils/numeric.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

namespace kelvane {
namespace {

// Turns a pair so that (kept, cleared) becomes (its length or the negative of that, 0).
struct Givens {
    float c = 1, s = 0;

    Givens(float kept, float cleared)
    {
        if (std::abs(cleared) > std::abs(kept)) {
            const float r = -kept / cleared;
            s = 1 / std::sqrt(1 + r * r);
            c = s * r;
        } else if (cleared != 0) {
            const float r = -cleared / kept;
            c = 1 / std::sqrt(1 + r * r);
            s = c * r;
        }
    }

    void apply(float& x, float& y) const
    {
        const float turnedX = c * x - s * y;
        y = s * x + c * y;
        x = turnedX;
    }
};

// Reflects the lines from `line` up to `lineEnd` so that the first of them is zero beyond position `first`.
// entry(line, position) is an element of a column or of a row.
template <class Entry>
void reflect(Entry entry, int line, int lineEnd, int first, int end)
{
    std::vector<float> mirror;
    for (int i = first; i < end; ++i)
        mirror.push_back(entry(line, i));
    const auto lengthSquared = [&] { return std::inner_product(mirror.begin(), mirror.end(), mirror.begin(), 0.0f); };
    mirror[0] += std::copysign(std::sqrt(lengthSquared()), mirror[0]);
    if (lengthSquared() < FLT_MIN)
        return;

    const float factor = 2 / lengthSquared();
    for (int each = line; each < lineEnd; ++each) {
        float along = 0;
        for (int i = first; i < end; ++i)
            along += mirror[i - first] * entry(each, i);
        for (int i = first; i < end; ++i)
            entry(each, i) -= factor * along * mirror[i - first];
    }
    // What rounding leaves here would drown the small values that the sweeps chase.
    for (int i = first + 1; i < end; ++i)
        entry(line, i) = 0;
}

} // namespace

SingularValueDecomposition::SingularValueDecomposition(int rows, int columns, std::uint32_t maxIterations)
    : rows_(rows), columns_(columns), maxIterations_(maxIterations), matrix_(rows * width()), order_(rows)
{
}

std::optional<std::uint32_t> SingularValueDecomposition::solve(std::span<const float> input)
{
    load(input);
    float normSquared = 0;
    for (const float value : input)
        normSquared += square(value / scale_);
    const float negligible = 8 * FLT_EPSILON * std::sqrt(normSquared);

    bidiagonalize();
    std::uint32_t iterations = 0;
    while (iterations < maxIterations_ && iterate(negligible))
        ++iterations;

    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.begin() + columns_,
                     [&](int a, int b) { return std::abs(at(a, a)) > std::abs(at(b, b)); });
    return iterations < maxIterations_ ? std::optional(iterations) : std::nullopt;
}

float SingularValueDecomposition::singularValue(int index) const
{
    return std::abs(at(order_[index], order_[index])) * scale_;
}

void SingularValueDecomposition::uColumn(int index, std::span<float> out) const
{
    if (index < 0 || index >= rows_)
        return;
    for (int i = 0; i < rows_; ++i)
        out[i] = at(order_[index], columns_ + i);
}

void SingularValueDecomposition::load(std::span<const float> input)
{
    scale_ = FLT_MIN;
    for (const float value : input)
        scale_ = std::max(scale_, std::abs(value));

    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < width(); ++column)
            at(row, column) = column < columns_ ? input[row * columns_ + column] / scale_ : column - columns_ == row;
}

void SingularValueDecomposition::bidiagonalize()
{
    for (int i = 0; i < columns_; ++i) {
        reflect([&](int column, int row) -> float& { return at(row, column); }, i, width(), i, rows_);
        if (i + 2 < columns_)
            reflect([&](int row, int column) -> float& { return at(row, column); }, i, rows_, i + 1, columns_);
    }
}

// Whether the entry that ties a diagonal element to the next one still counts: beside the two, and beside the
// rounding errors of a matrix whose largest entry was 1.
bool SingularValueDecomposition::isCoupled(int index) const
{
    const float diagonal = std::abs(at(index, index)) + std::abs(at(index + 1, index + 1));
    const float tie = std::abs(at(index, index + 1));
    return tie > FLT_EPSILON && diagonal + tie != diagonal;
}

// Works on the lowest run of coupled elements; false when there is none left.
bool SingularValueDecomposition::iterate(float negligible)
{
    int last = columns_ - 1;
    while (last > 0 && !isCoupled(last - 1))
        --last;
    int first = last;
    while (first > 0 && isCoupled(first - 1))
        --first;
    if (first == last)
        return false;
    for (const int uncoupled : {first - 1, last})
        if (uncoupled >= 0 && uncoupled + 1 < columns_)
            at(uncoupled, uncoupled + 1) = 0;

    for (int row = first; row < last; ++row) {
        if (std::abs(at(row, row)) <= negligible) {
            clearRow(row, last);
            return true;
        }
    }
    sweep(first, last);
    return true;
}

// A sweep cannot pass a zero on the diagonal, but the entry beside it can be chased out of the row.
void SingularValueDecomposition::clearRow(int row, int last)
{
    at(row, row) = 0;
    for (int other = row + 1; other <= last; ++other)
        rotateRows(other, row, other);
}

// The shift is the eigenvalue of the last 2 x 2 block of B^T B that is nearer to its last element.
void SingularValueDecomposition::sweep(int first, int last)
{
    const int previous = last - 1;
    const float a00 = square(at(previous, previous)) + (previous > 0 ? square(at(previous - 1, previous)) : 0);
    const float a01 = at(previous, previous) * at(previous, last);
    const float a11 = square(at(last, last)) + square(at(previous, last));
    const float half = (a00 - a11) / 2;
    const float shift = a11 - a01 * (a01 / (half + std::copysign(std::hypot(half, a01), half)));

    rotateColumns(first, first + 1, square(at(first, first)) - shift, at(first, first) * at(first, first + 1));
    rotateRows(first, first + 1, first);
    for (int i = first + 1; i < last; ++i) {
        rotateColumns(i, i + 1, at(i - 1, i), at(i - 1, i + 1));
        at(i - 1, i + 1) = 0;
        rotateRows(i, i + 1, i);
    }
}

// Clears the pivot column's entry of row b.
void SingularValueDecomposition::rotateRows(int a, int b, int pivotColumn)
{
    const Givens rotation(at(a, pivotColumn), at(b, pivotColumn));
    for (int column = 0; column < width(); ++column)
        rotation.apply(at(a, column), at(b, column));
    at(b, pivotColumn) = 0;
}

void SingularValueDecomposition::rotateColumns(int a, int b, float kept, float cleared)
{
    const Givens rotation(kept, cleared);
    for (int row = 0; row < rows_; ++row)
        rotation.apply(at(row, a), at(row, b));
}

} // namespace kelvane
