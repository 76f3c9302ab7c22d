/*
 * Checks the singular value decomposition by its defining properties instead of stored results, so
 * that any valid choice of signs passes. Random matrices of several shapes and scales, a zero
 * matrix and one with nearly dependent columns go through the same check, and a last test covers
 * failure to converge.
 */
#include "kvcore/supports/manual/singularvalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace kelvane::test {
namespace {

using Row = std::vector<double>;

// The start value 0.0 keeps the sum in double. Squares of entries near 1e25 or 1e-25 would
// overflow or vanish in float.
double dot(const Row& a, const Row& b)
{
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

// U is orthonormal, and the rows of U^T A are orthogonal, with the singular values as their lengths.
void expectDecomposes(int rows, int columns, const std::vector<float>& matrix)
{
    SingularValueDecomposition svd(rows, columns, 32);
    ASSERT_TRUE(svd.solve(matrix));
    // Tolerances scale with the largest singular value; for a zero matrix they shrink to nothing,
    // so its values must be exactly 0.
    const double size = svd.singularValue(0);

    std::vector<Row> u, projected;
    for (int i = 0; i < rows; ++i) {
        std::vector<float> column(rows);
        svd.uColumn(i, column);
        u.emplace_back(column.begin(), column.end());
        Row& row = projected.emplace_back(columns);
        for (int k = 0; k < rows * columns; ++k)
            row[k % columns] += double(column[k / columns]) * matrix[k];

        // Columns of U beyond the matrix's own have no singular value, and their projections must
        // vanish.
        const double value = i < columns ? svd.singularValue(i) : 0;
        EXPECT_NEAR(std::sqrt(dot(row, row)), value, 1e-5 * size);
        // Values must come in descending order.
        EXPECT_TRUE(i == 0 || i >= columns || value <= svd.singularValue(i - 1));
        for (int j = 0; j <= i; ++j) {
            EXPECT_NEAR(dot(u[i], u[j]), i == j, 1e-5);
            EXPECT_TRUE(i == j || std::abs(dot(row, projected[j])) <= 1e-5 * size * size);
        }
    }
}

TEST(SingularValues, DecomposesMatricesOfAnyShapeAndScale)
{
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // There are never fewer rows than columns. The cycles of 5, 3 and 7 share no factor, so
        // 105 rounds meet each pairing of shape and scale.
        const int columns = 1 + round % 5, rows = columns + round % 3;
        const float scale = round % 7 == 0 ? 1e25f : round % 7 == 1 ? 1e-25f : 1;
        std::vector<float> matrix(rows * columns);
        // Few different values, so that many matrices have zeros or lack rank.
        for (float& value : matrix)
            value = scale * float(int(random() % 3) - 1);
        expectDecomposes(rows, columns, matrix);
    }
    expectDecomposes(3, 2, {0, 0, 0, 0, 0, 0});
    expectDecomposes(3, 2, {1, 1, 2, 2.0001f, 3, 3});
}

TEST(SingularValues, ReportsTooFewSweepsAndIgnoresColumnsOutsideU)
{
    SingularValueDecomposition svd(3, 2, 0);
    EXPECT_FALSE(svd.solve(std::array<float, 6>{1, 2, 3, 4, 0, 0}));
    std::array<float, 3> column{7, 7, 7};
    // Index 3 lies outside the 3 by 3 matrix U, so the buffer must keep its sevens.
    svd.uColumn(3, column);
    EXPECT_EQ(column[0], 7);
    svd.uColumn(2, column);
    // The last row of the matrix is zero, so the remaining column of U can only be the third axis,
    // with either sign.
    EXPECT_EQ(std::abs(column[2]), 1);
}

} // namespace
} // namespace kelvane::test
