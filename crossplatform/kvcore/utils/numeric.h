// Rounding and integer helpers that compile to an instruction or two and give the same result in every build.
// A value that no int32 holds, or that is not a number, converts to an unspecified int32 but is never undefined.
#pragma once

#include <concepts>
#include <cstdint>
#include <emmintrin.h>
#include <numbers>

namespace kelvane {

inline constexpr double kPi = std::numbers::pi;

constexpr double toRadians(double degrees)
{
    return degrees * (kPi / 180);
}

template <class T>
constexpr T square(T value)
{
    return value * value;
}

// To the nearest integer, halves to even.
inline std::int32_t roundToEven(float value)
{
    return _mm_cvtss_si32(_mm_set_ss(value));
}

inline std::int32_t roundToEven(double value)
{
    return _mm_cvtsd_si32(_mm_set_sd(value));
}

inline std::int32_t truncateToInt(double value)
{
    return _mm_cvttsd_si32(_mm_set_sd(value));
}

inline std::int32_t floorToInt(double value)
{
    const std::int32_t truncated = truncateToInt(value);
    return std::int32_t(std::uint32_t(truncated) - (value < truncated));
}

inline std::int32_t ceilToInt(double value)
{
    const std::int32_t truncated = truncateToInt(value);
    return std::int32_t(std::uint32_t(truncated) + (value > truncated));
}

// To the nearest integer, halves away from zero.
inline std::int32_t roundAway(double value)
{
    const std::int32_t truncated = truncateToInt(value);
    const double rest = value - truncated;
    return std::int32_t(std::uint32_t(truncated) + (rest >= 0.5) - (rest <= -0.5));
}

// Both require a positive divisor.
template <std::integral T>
constexpr T floorDiv(T value, T divisor)
{
    return value / divisor - (value % divisor < 0);
}

template <std::integral T>
constexpr T ceilDiv(T value, T divisor)
{
    return value / divisor + (value % divisor > 0);
}

// Both require a power of two.
template <std::integral T>
constexpr T alignDown(T value, T alignment)
{
    return value & ~(alignment - 1);
}

template <std::integral T>
constexpr T alignUp(T value, T alignment)
{
    return alignDown(value + (alignment - 1), alignment);
}

} // namespace kelvane
