// One deflate stream, written by whichever zlib the including file has chosen with its macros: every file that
// includes this compiles its own copy.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace kelvane::test {

struct DeflateSettings {
    int level;
    int windowBits;
    int memLevel;
    int strategy;
    std::size_t piece; // the input is handed over this many bytes at a time, as libpng hands over rows
};

namespace {

[[maybe_unused]] std::vector<std::uint8_t> deflateInPieces(std::span<const std::uint8_t> input,
                                                           const DeflateSettings& settings)
{
    z_stream stream{};
    if (deflateInit2(&stream, settings.level, Z_DEFLATED, settings.windowBits, settings.memLevel, settings.strategy) !=
        Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::vector<std::uint8_t> output(deflateBound(&stream, uLong(input.size())));
    stream.next_out = output.data();
    stream.avail_out = uInt(output.size());
    for (std::size_t done = 0; done < input.size();) {
        const std::size_t piece = std::min(settings.piece, input.size() - done);
        stream.next_in = const_cast<Bytef*>(input.data() + done);
        stream.avail_in = uInt(piece);
        done += piece;
        if (deflate(&stream, done == input.size() ? Z_FINISH : Z_NO_FLUSH) == Z_STREAM_ERROR || stream.avail_in != 0)
            throw std::runtime_error("deflate failed");
    }
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return output;
}

} // namespace
} // namespace kelvane::test
