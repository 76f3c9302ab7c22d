/*
 * Matrix arithmetic, cameras and projections for row vectors: translation sits in the last row,
 * and in a product the left factor acts first. Views are left-handed and projections map depth to
 * 0 through 1. unprojectPoint runs the whole chain backwards through one inverse.
 */
#include "kvcore/utils/matrix.h"

#include "kvcore/utils/numeric.h"

namespace kelvane {
namespace {

struct SinCos {
    float sin, cos;
};

// Polynomials instead of the runtime's functions, whose last bits differ from one runtime to the next.
SinCos approximateSinCos(float angle)
{
    constexpr float pi = float(kPi);
    const float turns = angle * float(1 / (2 * kPi));
    // Removes whole turns, rounded to the nearest, which leaves y between -pi and pi. An angle of
    // 7 is 1.114 turns; adding 0.5 and truncating gives 1, so y is about 0.717.
    float y = angle - 2 * pi * float(truncateToInt(turns + (angle >= 0 ? 0.5f : -0.5f)));

    float sign = 1;
    if (std::abs(y) > pi / 2) {
        // Mirrors y into the quarter turn either side of zero. For example, 3 becomes about 0.142,
        // which has the same sine and the opposite cosine, hence the sign.
        y = std::copysign(pi, y) - y;
        sign = -1;
    }

    // Both polynomials run in y squared; the sine gets its odd factor y at the end.
    const float t = y * y;
    return {
        (((((-2.3889859e-08f * t + 2.7525562e-06f) * t - 0.00019840874f) * t + 0.0083333310f) * t - 0.16666667f) * t +
         1) *
            y,
        sign *
            (((((-2.6051615e-07f * t + 2.4760495e-05f) * t - 0.0013888378f) * t + 0.041666638f) * t - 0.5f) * t + 1)};
}

// The four signed 3 x 3 minors of three rows: a vector orthogonal to all of them.
Float4 cofactors(Float4 a, Float4 b, Float4 c)
{
    // The 2 x 2 minors of b and c, each shared by several components of the result.
    const float xy = b.x * c.y - b.y * c.x, xz = b.x * c.z - b.z * c.x, xw = b.x * c.w - b.w * c.x;
    const float yz = b.y * c.z - b.z * c.y, yw = b.y * c.w - b.w * c.y, zw = b.z * c.w - b.w * c.z;
    return {a.y * zw - a.z * yw + a.w * yz, a.z * xw - a.x * zw - a.w * xz, a.x * yw - a.y * xw + a.w * xy,
            a.y * xz - a.x * yz - a.z * xy};
}

} // namespace

bool isFinite(const Matrix& m)
{
    return std::ranges::all_of(m.rows, [](Float4 row) { return isFinite(row.xyz()) && std::isfinite(row.w); });
}

Matrix matrixMultiply(const Matrix& a, const Matrix& b)
{
    Matrix product;
    for (int i = 0; i < 4; ++i) {
        const Float4 row = a.rows[i];
        // The grouping fixes the order of rounding; adding the rows in another order can change
        // the last bits.
        product.rows[i] = (b.rows[0] * row.x + b.rows[2] * row.z) + (b.rows[1] * row.y + b.rows[3] * row.w);
    }
    return product;
}

Matrix matrixTranspose(const Matrix& m)
{
    const auto& [a, b, c, d] = m.rows;
    return {{{a.x, b.x, c.x, d.x}, {a.y, b.y, c.y, d.y}, {a.z, b.z, c.z, d.z}, {a.w, b.w, c.w, d.w}}};
}

Matrix matrixInverse(const Matrix& m, float* determinant)
{
    const auto& [a, b, c, d] = m.rows;
    // Swapping two rows negates their minors, so the argument orders supply the alternating signs
    // of the cofactors.
    Matrix cofactor{{cofactors(b, c, d), cofactors(a, d, c), cofactors(d, a, b), cofactors(c, b, a)}};

    const float det = dot(a.xyz(), cofactor.rows[0].xyz()) + a.w * cofactor.rows[0].w;
    if (determinant)
        *determinant = det;
    // A determinant of 0 makes this factor infinite and the result not finite; `determinant` lets
    // the caller detect that.
    for (Float4& row : cofactor.rows)
        row = row * (1 / det);
    return matrixTranspose(cofactor);
}

void transformPoints(std::span<Float3> out, std::span<const Float3> in, const Matrix& m)
{
    // `out` must be at least as long as `in`, and may be the same span.
    std::ranges::transform(in, out.begin(), [m](Float3 point) { return transformPoint(point, m); });
}

Box transformAabb(const Box& box, const Matrix& m)
{
    // The corners of an empty box lie at the float limits and would come out as a huge filled one.
    if (box.empty())
        return box;
    Box result;
    // Encloses the turned corners, so after a rotation the box can be larger than its contents
    // need.
    for (int corner = 0; corner < 8; ++corner)
        result.add(transformPoint(box.corner(corner), m));
    return result;
}

Matrix matrixLookToLH(Float3 eye, Float3 direction, Float3 up)
{
    const Float3 z = normalize(direction);
    // `up` must not be parallel to the direction, or the cross product is zero and has no
    // direction to normalize.
    const Float3 x = normalize(cross(up, z));
    const Float3 y = cross(z, x);
    return {
        {{x.x, y.x, z.x, 0}, {x.y, y.y, z.y, 0}, {x.z, y.z, z.z, 0}, {-dot(x, eye), -dot(y, eye), -dot(z, eye), 1}}};
}

Matrix perspectiveFovLH(float fovY, float aspect, float nearZ, float farZ)
{
    const SinCos half = approximateSinCos(0.5f * fovY);
    const float height = half.cos / half.sin;
    // After the division by w, which is z here, nearZ lands on 0 and farZ on 1. With 1 and 101 the
    // range is 1.01, and z = 101 gives (102.01 - 1.01) / 101 = 1.
    const float range = farZ / (farZ - nearZ);
    return {{{height / aspect, 0, 0, 0}, {0, height, 0, 0}, {0, 0, range, 1}, {0, 0, -range * nearZ, 0}}};
}

Matrix orthographicLH(float width, float height, float nearZ, float farZ)
{
    const float range = 1 / (farZ - nearZ);
    return {{{2 / width, 0, 0, 0}, {0, 2 / height, 0, 0}, {0, 0, range, 0}, {0, 0, -range * nearZ, 1}}};
}

Matrix orthographicOffCenterLH(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    // From left 0 to right 10 this is 0.1, so x = 10 gives 2 - 1 = 1 and x = 0 gives -1.
    const float perWidth = 1 / (right - left);
    const float perHeight = 1 / (top - bottom);
    const float range = 1 / (farZ - nearZ);
    return {{{perWidth + perWidth, 0, 0, 0},
             {0, perHeight + perHeight, 0, 0},
             {0, 0, range, 0},
             {-(left + right) * perWidth, -(top + bottom) * perHeight, -nearZ * range, 1}}};
}

Float3 unprojectPoint(const Viewport& viewport, Float3 screen, const Matrix& projection, const Matrix& view,
                      const Matrix& world)
{
    const Float3 scale =
        Float3::all(1) / Float3{viewport.width * 0.5f, viewport.height * -0.5f, viewport.maxZ - viewport.minZ};
    // Screen y runs downwards, hence the negative height. In a viewport 800 wide starting at 0, x
    // = 600 becomes 600 / 400 - 1 = 0.5, and its top edge becomes y = 1.
    const Float3 clip = screen * scale - Float3{viewport.x, viewport.y, viewport.minZ} * scale + Float3{-1, 1, 0};
    return transformPoint(clip, matrixInverse(world * view * projection));
}

} // namespace kelvane
