// Reads a stream line by line. Lines end at CR or LF, may be of any length, and are never empty.
#pragma once

#include "kvcore/utils/streams.h"

#include <array>
#include <string>
#include <string_view>

namespace kelvane {

class TextReader {
public:
    // `eofCode` is the failure that readLine gives, without a log line, once the data has run out.
    TextReader(iStreamForRead& stream, Status eofCode) : stream_(stream), eofCode_(eofCode) {}

    Status readLine(std::string& line);

    // How much has been taken from the stream, which runs ahead of the lines by up to one buffer.
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    Status ensureBuffer();

    iStreamForRead& stream_;
    Status eofCode_;
    std::array<char, 32768> buffer_;
    std::string_view unread_;
    std::uint64_t bytesRead_ = 0;
};

} // namespace kelvane
