/*
 * Copies lines out of a fixed buffer that is refilled only once its unread view is empty, so a
 * line can span several refills.
 */
#include "kvcore/utils/textreader.h"

#include "kvcore/utils/failure.h"

#include <algorithm>

namespace kelvane {

Status TextReader::ensureBuffer()
{
    if (!unread_.empty())
        return kOk;

    std::uint32_t filled = 0;
    KV_CHECK(stream_.Read(buffer_.data(), std::uint32_t(buffer_.size()), filled));
    unread_ = {buffer_.data(), filled};
    bytesRead_ += filled;
    return filled == 0 ? eofCode_ : kOk;
}

Status TextReader::readLine(std::string& line)
{
    line.clear();
    for (;;) {
        // A last line without a terminator still counts as a line.
        if (const Status status = ensureBuffer(); failed(status))
            return status == eofCode_ && !line.empty() ? kOk : status;

        const auto end = std::ranges::find_if(unread_, [](char c) { return c == '\r' || c == '\n'; });
        const bool terminated = end != unread_.end();
        line.append(unread_.begin(), end);
        // Steps over one terminator. After CR LF the LF ends an empty piece, which the loop skips.
        unread_ = {end + terminated, unread_.end()};
        if (terminated && !line.empty())
            return kOk;
    }
}

} // namespace kelvane
