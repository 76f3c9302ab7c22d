// Images made by a formula, and PNG through libpng alone, without the engine's codec. Free of GoogleTest.
#pragma once

#include "kvcore/image/image8.h"
#include "kvcore/utils/failure.h"

#include <iosfwd>

namespace kelvane {

// Keeps a failing comparison from printing a megabyte.
void PrintTo(const Image8& image, std::ostream* out);

} // namespace kelvane

namespace kelvane::test {

using Bytes = std::vector<std::uint8_t>;

Image8 blackImage(Int2 size);

// Each pixel is valueAt(x, y).
template <class Function>
Image8 makeImage(Int2 size, const Function& valueAt)
{
    Image8 image = blackImage(size);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            image.row(y)[x] = std::uint8_t(valueAt(x, y));
    return image;
}

// Looks random, and is the same in every build.
constexpr std::uint32_t noise(int x, int y, int z = 0)
{
    std::uint32_t hash = std::uint32_t(x) * 0x9E3779B1 ^ std::uint32_t(y) * 0x85EBCA77 ^ std::uint32_t(z) * 0xC2B2AE3D;
    hash = (hash ^ hash >> 15) * 0x2C1B3C6D;
    return hash ^ hash >> 13;
}

// The lit area in pixels, grey ones counting in part.
double litArea(const Image8& image);

struct PngFormat {
    int bitDepth = 8; // with 16, two pixels of the image make one of the file
    bool interlaced = false;
};

// Greyscale at 96 pixels per metre, with all of libpng's defaults.
Bytes encodePlainPng(const Image8& image, PngFormat format = {});

// Turns colours into grey; throws for what is no PNG.
Image8 decodePlainPng(std::span<const std::uint8_t> png);

} // namespace kelvane::test
