/*
 * Encodes and decodes PNG by driving libpng through callbacks for memory, errors and streams. A
 * failure in a callback travels as an exception through libpng to the catch block of writePng or
 * loadGrayscale, which turns it into a status. The writers share one path: writePng sets up the
 * libpng structs, local to the call, and runs the encode function of the given Format.
 */
#include "kvcore/image/pngcodec.h"

#include "kvcore/image/rowfilter.h"
#include "kvcore/utils/failure.h"

#include <png.h>

#include <cstdlib>

namespace kelvane {
namespace {

constexpr png_uint_32 kPixelsPerMetre = 96;

// Set when an allocation of libpng's, or of zlib's inside it, fails: an error after it means that memory ran short.
struct PngMemory {
    bool exhausted = false;
};

png_voidp allocate(png_structp png, png_alloc_size_t size)
{
    void* memory = std::malloc(size);
    // Null goes back to libpng, which raises the error itself; the flag lets onError tell this
    // case from the others.
    if (!memory)
        static_cast<PngMemory*>(png_get_mem_ptr(png))->exhausted = true;
    return memory;
}

void release(png_structp, png_voidp memory)
{
    std::free(memory);
}

// libpng is built so that exceptions pass through it, and every callback reports a failure by throwing.
[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    logError("PNG error: %s", message);
    throw StatusError(static_cast<const PngMemory*>(png_get_mem_ptr(png))->exhausted ? kOutOfMemory : kFail);
}

void onWarning(png_structp, png_const_charp message)
{
    logWarning("PNG warning: %s", message);
}

struct PngBaseStruct {
    template <class Create>
    explicit PngBaseStruct(Create create) : png(create(&memory)), info(png_create_info_struct(png))
    {
    }
    // libpng keeps the address of `memory`, and the derived destructors free what the pointers
    // hold, so a copy would leave one address stale and free the rest twice.
    PngBaseStruct(const PngBaseStruct&) = delete;
    PngBaseStruct& operator=(const PngBaseStruct&) = delete;

    // Stands before png: members are initialised in this order, and creating png already allocates
    // through it.
    PngMemory memory;
    png_structp png;
    png_infop info; // null when either could not be made
};

struct PngReadStruct : PngBaseStruct {
    PngReadStruct()
        : PngBaseStruct([](PngMemory* memory) {
              return png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning, memory, allocate,
                                              release);
          })
    {
    }
    ~PngReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct PngWriteStruct : PngBaseStruct {
    PngWriteStruct()
        : PngBaseStruct([](PngMemory* memory) {
              return png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning, memory, allocate,
                                               release);
          })
    {
    }
    ~PngWriteStruct() { png_destroy_write_struct(&png, &info); }
};

void readFromStream(png_structp png, png_bytep data, std::size_t size)
{
    const Status status = Read(*static_cast<iStreamForRead*>(png_get_io_ptr(png)), data, std::uint32_t(size));
    // The exception carries the stream's own code, so the caller of loadGrayscale gets that
    // instead of kFail.
    if (failed(status)) {
        logError("iStreamForRead::Read railed: 0x%08X", unsigned(status));
        throw StatusError(status);
    }
}

void writeToStream(png_structp png, png_bytep data, std::size_t size)
{
    const Status status = static_cast<iStreamForWrite*>(png_get_io_ptr(png))->Write(data, std::uint32_t(size));
    if (failed(status)) {
        logError("PNG write failed");
        throw StatusError(status);
    }
}

// Lets writePng write into a vector, which must outlive this stream. If the vector cannot grow,
// the exception passes through libpng like the other failures.
class AppendingStream final : public iStreamForWrite {
public:
    explicit AppendingStream(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    Status Write(const void* data, std::uint32_t size) override
    {
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), first, first + size);
        return kOk;
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

// Without a palette the image is greyscale. The settings must be in place before png_write_info,
// which writes them out.
void writeHeader(const PngWriteStruct& writer, Int2 size, int bitDepth, std::span<const png_color> palette = {})
{
    png_set_IHDR(writer.png, writer.info, size.x, size.y, bitDepth,
                 palette.empty() ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(writer.png, writer.info, palette.data(), int(palette.size()));
    png_set_pHYs(writer.png, writer.info, kPixelsPerMetre, kPixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(writer.png, writer.info);
}

// The bytes are those of libpng's defaults; it is only spared the search for each row's filter. It makes that search
// itself in the first row, where it sets up its buffers, and in a single column, where it has rules of its own.
void encodeGrayscale(const PngWriteStruct& writer, const Image8& image)
{
    writeHeader(writer, image.size(), 8);
    for (std::int32_t y = 0; y < image.height(); ++y) {
        if (y > 0 && image.width() > 1) {
            const RowFilter filter = chooseRowFilter({image.row(y), std::size_t(image.width())}, image.row(y - 1));
            // libpng's filter flags are successive bits, so RowFilter must be numbered as PNG
            // numbers its filters: Up, number 2, gives 8 << 2 = 32, PNG_FILTER_UP. With a single
            // flag set, libpng has nothing to compare.
            png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE << int(filter));
        }
        png_write_row(writer.png, image.row(y));
    }
}

void encodePalettized(const PngWriteStruct& writer, const Image8& image)
{
    // The position in the list is the pixel value; two bits can tell just these four apart.
    static constexpr png_color kPalette[] = {{0, 0, 0}, {0, 255, 0}, {255, 255, 255}, {255, 255, 0}};
    writeHeader(writer, image.size(), 2, kPalette);
    // Image8 has a byte for each pixel, and libpng packs four into one: 1, 2, 3, 0 becomes 0x6C.
    // This must follow the header, which sets the depth of the rows handed in back to 2 bits.
    png_set_packing(writer.png);
    for (std::int32_t y = 0; y < image.height(); ++y)
        png_write_row(writer.png, image.row(y));
}

struct Format {
    const char* logName;
    void (*encode)(const PngWriteStruct&, const Image8&);
};
constexpr Format kGrayscale = {"writeGrayscale", encodeGrayscale};
constexpr Format kPalettized = {"writePalettized", encodePalettized};

Status writePng(iStreamForWrite& stream, const Image8& image, const Format& format)
try {
    const PngWriteStruct writer;
    if (!writer.info)
        return KV_FAIL_AS(format.logName, kOutOfMemory);
    // The callback casts the void pointer back to iStreamForWrite*, so exactly that type must go
    // in.
    png_set_write_fn(writer.png, &stream, writeToStream, [](png_structp) {});
    format.encode(writer, image);
    png_write_end(writer.png, writer.info);
    return kOk;
} catch (...) {
    return currentExceptionStatus();
}

Status writePngFile(const Path& path, const Image8& image, const Format& format)
{
    // Tested before the file is created, so an empty image leaves the path untouched.
    if (image.pixels().empty())
        return kPointer;
    CStreamForWrite file;
    KV_CHECK_AS(format.logName, file.create(path));
    return writePng(file, image, format);
}

} // namespace

Status loadGrayscale(Image8& image, iStreamForRead& stream, std::optional<Int2> requiredSize)
try {
    const PngReadStruct reader;
    if (!reader.info)
        return KV_FAIL(kOutOfMemory);
    png_set_read_fn(reader.png, &stream, readFromStream);
    // Reads up to the image data, so a wrong size or format is refused before any pixel is
    // decoded.
    png_read_info(reader.png, reader.info);

    const Int2 size = {std::int32_t(png_get_image_width(reader.png, reader.info)),
                       std::int32_t(png_get_image_height(reader.png, reader.info))};
    if (requiredSize && size != *requiredSize)
        return kInvalidArg;
    if (png_get_color_type(reader.png, reader.info) != PNG_COLOR_TYPE_GRAY ||
        png_get_bit_depth(reader.png, reader.info) != 8)
        return kInvalidArg;
    KV_CHECK(image.create(size));

    // An interlaced image takes seven passes, any other just one. Each pass goes over all the rows
    // and adds its pixels to those already there.
    for (int passes = png_set_interlace_handling(reader.png); passes > 0; --passes)
        for (std::int32_t y = 0; y < size.y; ++y)
            png_read_row(reader.png, image.row(y), nullptr);
    return kOk;
} catch (...) {
    return currentExceptionStatus();
}

Status writeGrayscale(std::vector<std::uint8_t>& png, const Image8& image)
{
    // Cleared first, so after kPointer the vector is empty; after a later failure it may hold part
    // of a PNG.
    png.clear();
    if (image.pixels().empty())
        return kPointer;
    AppendingStream stream(png);
    return writePng(stream, image, kGrayscale);
}

Status writeGrayscale(const Path& path, const Image8& image)
{
    return writePngFile(path, image, kGrayscale);
}

Status writePalettized(const Path& path, const Image8& image)
{
    return writePngFile(path, image, kPalettized);
}

} // namespace kelvane
