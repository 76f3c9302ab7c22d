/*
 * Makes, measures, encodes and decodes greyscale test images with libpng directly, so that the
 * engine's codec is checked against something independent. The encoder collects libpng's output in
 * a byte vector through a write callback, and the decoder uses libpng's simplified reader. Errors
 * in creating or reading an image are thrown.
 */
#include "support/images.h"

#include <numeric>
#include <ostream>
#include <png.h>
#include <stdexcept>

namespace kelvane {

// It has to be in the namespace of Image8, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(const Image8& image, std::ostream* out)
{
    *out << image.width() << " x " << image.height() << " image with a lit area of " << test::litArea(image);
}

} // namespace kelvane

namespace kelvane::test {

Image8 blackImage(Int2 size)
{
    Image8 image;
    throwIfFailed(image.create(size));
    return image;
}

double litArea(const Image8& image)
{
    // The 64-bit start value makes the whole sum 64 bits wide. Pixels of 255 and 51 give 306 / 255
    // = 1.2.
    return double(std::accumulate(image.pixels().begin(), image.pixels().end(), std::int64_t(0))) / 255;
}

Bytes encodePlainPng(const Image8& image, PngFormat format)
{
    const auto append = [](png_structp png, png_bytep data, std::size_t size) {
        Bytes& bytes = *static_cast<Bytes*>(png_get_io_ptr(png));
        bytes.insert(bytes.end(), data, data + size);
    };
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.height(); ++y)
        rows.push_back(const_cast<png_bytep>(image.row(y)));

    Bytes bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, append, [](png_structp) {});
    // The row bytes stay the same at either depth: 64 of them are 64 pixels at 8 bits or 32 at 16
    // bits.
    png_set_IHDR(png, info, image.width() * 8 / format.bitDepth, image.height(), format.bitDepth, PNG_COLOR_TYPE_GRAY,
                 format.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 96, 96, PNG_RESOLUTION_METER);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

Image8 decodePlainPng(std::span<const std::uint8_t> png)
{
    png_image reader{.version = PNG_IMAGE_VERSION};
    if (!png_image_begin_read_from_memory(&reader, png.data(), png.size()))
        throw std::runtime_error(reader.message);
    reader.format = PNG_FORMAT_GRAY;
    Image8 image = blackImage({int(reader.width), int(reader.height)});
    if (!png_image_finish_read(&reader, nullptr, image.pixels().data(), 0, nullptr))
        throw std::runtime_error(reader.message);
    return image;
}

} // namespace kelvane::test
