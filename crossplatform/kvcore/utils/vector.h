// The small vectors that carry all geometry. Operators between two vectors work component by component.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelvane {

// Components start at zero. The operators are friends defined inside the class, not templates of
// their own, so a scalar converts to T: 2 * v works for a Float2.
template <class T>
struct Vector2 {
    T x{}, y{};

    // Converts as a cast does: from floating point to integer the fraction is dropped, so {1.9,
    // -1.9} becomes {1, -1}, and a value that U cannot hold is undefined.
    template <class U>
    constexpr Vector2<U> as() const
    {
        return {U(x), U(y)};
    }

    // There is no range check: any axis but 0 gives y.
    constexpr T& operator[](int axis) { return axis == 0 ? x : y; }
    constexpr T operator[](int axis) const { return axis == 0 ? x : y; }

    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
    friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    friend constexpr Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }
    friend constexpr Vector2 operator*(Vector2 a, T s) { return {a.x * s, a.y * s}; }
    friend constexpr Vector2 operator*(T s, Vector2 a) { return a * s; }
    // Integer components truncate toward zero, so -7 / 2 gives -3, and a divisor of zero is
    // undefined for them.
    friend constexpr Vector2 operator/(Vector2 a, T s) { return {a.x / s, a.y / s}; }
    constexpr Vector2& operator+=(Vector2 b) { return *this = *this + b; }
    constexpr Vector2& operator-=(Vector2 b) { return *this = *this - b; }
    constexpr Vector2& operator*=(T s) { return *this = *this * s; }

    friend constexpr T dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    // The z component of the 3D cross product: {1, 0} with {0, 1} gives 1, swapped -1, and
    // parallel vectors give 0.
    friend constexpr T cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
    friend constexpr T lengthSquared(Vector2 a) { return dot(a, a); }
    friend T length(Vector2 a) { return std::sqrt(dot(a, a)); }
    // The order of the arguments matters for NaN: the comparison is then false and a's component
    // is returned, so a NaN in b is dropped and one in a stays. The same holds for max.
    friend constexpr Vector2 min(Vector2 a, Vector2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
    friend constexpr Vector2 max(Vector2 a, Vector2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
    friend bool isFinite(Vector2 a) { return std::isfinite(a.x) && std::isfinite(a.y); }
};

// Follows the same scheme as Vector2. load and store move three consecutive values and need no
// alignment beyond that of T.
template <class T>
struct Vector3 {
    T x{}, y{}, z{};

    static constexpr Vector3 all(T value) { return {value, value, value}; }
    static constexpr Vector3 load(const T* values) { return {values[0], values[1], values[2]}; }
    constexpr void store(T* values) const { values[0] = x, values[1] = y, values[2] = z; }

    template <class U>
    constexpr Vector3<U> as() const
    {
        return {U(x), U(y), U(z)};
    }
    constexpr Vector2<T> xy() const { return {x, y}; }

    // Any axis but 0 and 1 gives z.
    constexpr T& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
    constexpr T operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }

    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
    friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator*(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    friend constexpr Vector3 operator/(Vector3 a, Vector3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
    friend constexpr Vector3 operator*(Vector3 a, T s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3 operator*(T s, Vector3 a) { return a * s; }
    friend constexpr Vector3 operator/(Vector3 a, T s) { return {a.x / s, a.y / s, a.z / s}; }
    constexpr Vector3& operator+=(Vector3 b) { return *this = *this + b; }
    constexpr Vector3& operator-=(Vector3 b) { return *this = *this - b; }
    constexpr Vector3& operator*=(T s) { return *this = *this * s; }

    friend constexpr T dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Swapping the operands flips the sign: x cross y is {0, 0, 1}, y cross x is {0, 0, -1}.
    friend constexpr Vector3 cross(Vector3 a, Vector3 b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    friend constexpr T lengthSquared(Vector3 a) { return dot(a, a); }
    // The squares are summed in T, so a float component of 2e19 already overflows to an infinite
    // length, although the component itself is finite.
    friend T length(Vector3 a) { return std::sqrt(dot(a, a)); }
    friend constexpr Vector3 min(Vector3 a, Vector3 b)
    {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    friend constexpr Vector3 max(Vector3 a, Vector3 b)
    {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }
    friend bool isFinite(Vector3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

    // The zero vector stays zero; a vector whose length overflows has no direction left.
    friend Vector3 normalize(Vector3 a)
    {
        const T size = length(a);
        // Without the test for infinity, finite components would divide to zero and look like the
        // result for a zero vector. A NaN length passes both tests and the division spreads it to
        // every component.
        return size == 0 ? Vector3{} : std::isinf(size) ? all(T(NAN)) : a / size;
    }
};

using Float2 = Vector2<float>;
using Double2 = Vector2<double>;
using Int2 = Vector2<std::int32_t>;
using Float3 = Vector3<float>;
using Double3 = Vector3<double>;
using Int3 = Vector3<std::int32_t>;

// Serves as a matrix row: transformPoint scales rows and adds them up. xyz() drops w without
// dividing by it, so a caller that needs the division does it itself.
struct Float4 {
    float x{}, y{}, z{}, w{};

    constexpr Float3 xyz() const { return {x, y, z}; }

    friend constexpr bool operator==(const Float4&, const Float4&) = default;
    friend constexpr Float4 operator+(Float4 a, Float4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend constexpr Float4 operator*(Float4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
};

// Matrix copies its rows to and from sixteen plain floats with memcpy, which relies on there being
// no padding.
static_assert(sizeof(Float2) == 8 && sizeof(Float3) == 12 && sizeof(Float4) == 16);

} // namespace kelvane
