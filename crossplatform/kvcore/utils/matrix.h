// The one matrix convention that the engine and its host share: row-major, applied to row vectors (p x M, so A x B
// applies A first), left-handed. The order of the operations is fixed, so that both sides get the same bits.
#pragma once

#include "kvcore/utils/box.h"
#include "kvcore/utils/vector.h"

#include <cstring>
#include <span>

namespace kelvane {

// A new matrix is the identity. The translation is the last row.
struct Matrix {
    Float4 rows[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static constexpr Matrix scaling(Float3 s)
    {
        return {{{s.x, 0, 0, 0}, {0, s.y, 0, 0}, {0, 0, s.z, 0}, {0, 0, 0, 1}}};
    }
    static constexpr Matrix translation(Float3 t)
    {
        return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {t.x, t.y, t.z, 1}}};
    }

    // From and to the host's sixteen floats.
    static Matrix load(const float* values)
    {
        Matrix matrix;
        std::memcpy(static_cast<void*>(matrix.rows), values, sizeof rows);
        return matrix;
    }
    void store(float* values) const { std::memcpy(values, rows, sizeof rows); }

    friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};
static_assert(sizeof(Matrix) == 16 * sizeof(float));

// Half a turn about the vertical axis: takes the model frame to the frame of the voxels, and back.
inline constexpr Matrix kHalfTurn = Matrix::scaling({-1, -1, 1});

struct Viewport {
    float x, y, width, height, minZ, maxZ;
};

bool isFinite(const Matrix& m);
Matrix matrixMultiply(const Matrix& a, const Matrix& b);
Matrix matrixTranspose(const Matrix& m);

// A singular matrix gives a determinant of zero and elements that are not finite.
Matrix matrixInverse(const Matrix& m, float* determinant = nullptr);

inline Matrix operator*(const Matrix& a, const Matrix& b)
{
    return matrixMultiply(a, b);
}

constexpr Float3 transformDirection(Float3 d, const Matrix& m)
{
    return (m.rows[0] * d.x + m.rows[1] * d.y + m.rows[2] * d.z).xyz();
}

constexpr Float3 transformPoint(Float3 p, const Matrix& m)
{
    const Float4 r = m.rows[0] * p.x + m.rows[1] * p.y + m.rows[2] * p.z + m.rows[3];
    return r.xyz() / r.w;
}

// Writes as many points as `in` holds; `out` may be the same array.
void transformPoints(std::span<Float3> out, std::span<const Float3> in, const Matrix& m);

// The box of the eight transformed corners; an empty box stays as it is.
Box transformAabb(const Box& box, const Matrix& m);

Matrix matrixLookToLH(Float3 eye, Float3 direction, Float3 up);
Matrix perspectiveFovLH(float fovY, float aspect, float nearZ, float farZ);
Matrix orthographicLH(float width, float height, float nearZ, float farZ);
Matrix orthographicOffCenterLH(float left, float right, float bottom, float top, float nearZ, float farZ);

Float3 unprojectPoint(const Viewport& viewport, Float3 screen, const Matrix& projection, const Matrix& view,
                      const Matrix& world);

} // namespace kelvane
