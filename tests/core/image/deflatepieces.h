// One deflate stream, written by whichever zlib the including file has chosen with its macros: every file that
// includes this compiles its own copy.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace kelvane::test {

// The limits of the search for matches that deflateTune sets in place of those of the level.
struct DeflateTune {
    int goodLength;
    int maxLazy;
    int niceLength;
    int maxChain;
};

// From the input's byte `at` on, the stream goes on at another level and strategy, as deflateParams sets them; or, on
// reset, it ends there, and another starts on the same state, as deflateReset leaves it.
struct DeflateChange {
    std::size_t at;
    int level;
    int strategy;
    bool reset = false;
};

struct DeflateSettings {
    int level;
    int windowBits;
    int memLevel;
    int strategy;
    std::size_t piece;      // the input is handed over this many bytes at a time, as libpng hands over rows
    int flush = Z_NO_FLUSH; // with which each piece but the last is handed over
    std::optional<DeflateTune> tune = std::nullopt;
    std::vector<DeflateChange> changes = {}; // in the order of the input
};

namespace {

[[maybe_unused]] std::vector<std::uint8_t> deflateInPieces(std::span<const std::uint8_t> input,
                                                           const DeflateSettings& settings)
{
    z_stream stream{};
    if (deflateInit2(&stream, settings.level, Z_DEFLATED, settings.windowBits, settings.memLevel, settings.strategy) !=
        Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    if (const auto& tune = settings.tune;
        tune && deflateTune(&stream, tune->goodLength, tune->maxLazy, tune->niceLength, tune->maxChain) != Z_OK)
        throw std::runtime_error("deflateTune failed");
    // A flush or a change ends a block, which may cost a few bytes more than the bound.
    const std::size_t ends = input.size() / settings.piece + settings.changes.size() + 1;
    std::vector<std::uint8_t> output(deflateBound(&stream, uLong(input.size())) + 64 * ends);
    stream.next_out = output.data();
    stream.avail_out = uInt(output.size());
    auto change = settings.changes.begin();
    for (std::size_t done = 0; done < input.size();) {
        if (change != settings.changes.end() && change->at == done) {
            if (change->reset && (deflate(&stream, Z_FINISH) != Z_STREAM_END || deflateReset(&stream) != Z_OK))
                throw std::runtime_error("deflateReset failed");
            if (deflateParams(&stream, change->level, change->strategy) != Z_OK)
                throw std::runtime_error("deflateParams failed");
            ++change;
            continue;
        }
        const std::size_t until = change != settings.changes.end() ? change->at : input.size();
        const std::size_t piece = std::min(settings.piece, until - done);
        stream.next_in = const_cast<Bytef*>(input.data() + done);
        stream.avail_in = uInt(piece);
        done += piece;
        if (deflate(&stream, done == input.size() ? Z_FINISH : settings.flush) == Z_STREAM_ERROR ||
            stream.avail_in != 0)
            throw std::runtime_error("deflate failed");
    }
    if (change != settings.changes.end())
        throw std::runtime_error("a change lies beyond the input");
    output.resize(std::size_t(stream.next_out - output.data()));
    deflateEnd(&stream);
    return output;
}

} // namespace
} // namespace kelvane::test
