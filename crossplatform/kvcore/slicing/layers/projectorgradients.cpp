/*
 * Computes, for each pixel, a dip term and a peak term from exponentials of the squared distance
 * to their centres, and multiplies a tint by both. Rows are filled in parallel without a lock,
 * because each writes only its own part of the image.
 */
#include "kvcore/slicing/layers/projectorgradients.h"

#include "kvcore/utils/numeric.h"
#include "kvcore/utils/parallel.h"
#include "kvcore/utils/scopedtimer.h"

#include <array>
#include <bit>

namespace kelvane::ProjectorGradients {
namespace {

// Not a number becomes `low`.
float saturate(float value, float low, float high)
{
    return value > low ? std::min(value, high) : low;
}

// e^x = 2^n e^r with a small r, and a polynomial for e^r. Unlike the C library's, it is the same in every build, and it
// is finite for every argument.
float exponential(float x)
{
    constexpr float kLimit = 88.3762626647949f;
    constexpr float kLog2E = 1.44269504088896341f;
    constexpr float kLn2High = 0.693359375f;
    constexpr float kLn2Low = -2.12194440e-4f;
    constexpr std::array kCoefficients = {1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f,
                                          4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f};
    constexpr int kExponentBias = 127;

    x = saturate(x, -kLimit, kLimit);
    // The clamp keeps the exponent field built below between 0 and 254: 255 would mean infinity,
    // and 0 turns the scale, and so the result, into 0. For x = 1, n is 1 and r about 0.307, which
    // gives 2 * 1.359 = 2.718.
    const int n = std::clamp(floorToInt(x * kLog2E + 0.5f), -kExponentBias, kExponentBias);
    // ln 2 is subtracted in two parts because the high one has so few bits that its product with n
    // is exact; a single constant would lose digits of r.
    const float r = x - float(n) * kLn2High - float(n) * kLn2Low;
    float polynomial = 0;
    for (const float coefficient : kCoefficients)
        polynomial = polynomial * r + coefficient;
    return (polynomial * (r * r) + r + 1) * std::bit_cast<float>((n + kExponentBias) << 23);
}

float valueAt(const ProjectorGradient& gradient, Float2 pixel)
{
    return gradient.strength * exponential(gradient.falloff * lengthSquared(pixel - Float2{gradient.x, gradient.y}));
}

} // namespace

std::vector<std::uint32_t> create(Int2 size, const ProjectorGradientParams& parameters)
{
    const ScopedTimer timer("ProjectorGradients::create");

    std::array<float, 4> tint = {0, 0, 0, 255};
    for (int channel = 0; channel < 3; ++channel)
        tint[channel] = 255 * (std::uint8_t(parameters.color >> 8 * channel) * (1.0f / 255));

    std::vector<std::uint32_t> image(std::size_t(size.x) * size.y);
    parallelFor(size.y, [&](std::size_t y) {
        for (std::int32_t x = 0; x < size.x; ++x) {
            const Float2 position = {float(x), float(y)};
            const float dip = 1 - valueAt(parameters.dip, position);
            // A strength of 0.2 gives 1 at the peak's centre and 0.8 where the exponential has
            // vanished; the dip term does the reverse.
            const float peak = (1 - parameters.peak.strength) + valueAt(parameters.peak, position);
            std::uint32_t pixel = 0;
            // Saturating before the conversion keeps a level within its byte, so it cannot spill
            // into the next channel.
            for (int channel = 0; channel < 4; ++channel)
                pixel |= std::uint32_t(roundToEven(saturate(tint[channel] * dip * peak, 0, 255))) << 8 * channel;
            image[y * size.x + x] = pixel;
        }
    });
    return image;
}

} // namespace kelvane::ProjectorGradients
