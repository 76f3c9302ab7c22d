/*
 * Checks the matrix helpers against results that can be worked out independently: an inverse
 * multiplied back, a point projected to a pixel and recovered, and a cotangent.
 */
#include "kvcore/utils/matrix.h"

#include <gtest/gtest.h>

namespace kelvane::test {
namespace {

TEST(Matrix, InverseUndoesAGeneralMatrix)
{
    const Matrix m = {{{2, 1, 0, 1}, {-1, 3, 2, 0}, {4, 0, 1, 2}, {1, -2, 5, 3}}};
    const Matrix product = m * matrixInverse(m);
    float values[16];
    product.store(values);
    // Indices 0, 5, 10 and 15 are the diagonal, where the identity has its ones.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(values[i], i % 5 == 0, 1e-5) << i;

    float determinant = 0;
    matrixInverse(Matrix::scaling({2, -3, 4}) * Matrix::translation({5, 6, 7}), &determinant);
    // The scale gives 2 * -3 * 4 = -24 and the translation leaves it alone; a zero scale yields
    // determinant 0 and a result that is not finite.
    EXPECT_EQ(determinant, -24);
    EXPECT_FALSE(isFinite(matrixInverse(Matrix::scaling({1, 0, 1}), &determinant)));
    EXPECT_EQ(determinant, 0);
}

TEST(Matrix, UnprojectFindsThePointBehindAPixel)
{
    const Matrix world = Matrix::translation({1, 2, 3});
    const Matrix view = matrixLookToLH({10, -30, 20}, {-10, 30, -20}, {0, 0, 1});
    const Matrix projection = perspectiveFovLH(0.8f, 4.0f / 3, 5, 100);
    const Float3 point = {3, -4, 2};
    const Float3 clip = transformPoint(transformPoint(transformPoint(point, world), view), projection);
    // Maps -1..1 onto the viewport with y pointing down: clip (0, 0) lands on pixel (410, 320).
    const Float3 pixel = {10 + (clip.x + 1) * 400, 20 + (1 - clip.y) * 300, clip.z};
    EXPECT_LT(length(unprojectPoint({10, 20, 800, 600, 0, 1}, pixel, projection, view, world) - point), 1e-3);
}

TEST(Matrix, PerspectiveFollowsTheCotangentInEveryQuadrant)
{
    // At 4.0 the half angle is 2, past a right angle, so the expected value is negative, about
    // -0.458.
    for (const float fov : {0.1f, 1.5707964f, 3.0f, 4.0f, 8.0f, -4.0f})
        EXPECT_NEAR(perspectiveFovLH(fov, 1, 1, 2).rows[1].y, 1 / std::tan(fov / 2.0), 1e-4) << fov;
}

} // namespace
} // namespace kelvane::test
