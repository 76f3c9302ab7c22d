// The engine's own streams over bytes in memory, with a call that can be made to fail.
#pragma once

#include "kvcore/utils/streams.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kelvane::test {

// A code that the engine never makes up itself: the disk is full.
inline constexpr Status kStreamFailure = Status(0x80070070);

class MemoryStream final : public iStreamForRead, public iStreamForWrite {
public:
    explicit MemoryStream(std::string content = {}) : bytes(std::move(content)) {}

    Status getSize(std::uint64_t& size) override
    {
        size = bytes.size();
        return nextStatus();
    }

    Status Read(void* buffer, std::uint32_t size, std::uint32_t& read) override
    {
        read = std::uint32_t(bytes.copy(static_cast<char*>(buffer), size, position_));
        position_ += read;
        return nextStatus();
    }

    Status Rewind() override
    {
        position_ = 0;
        return nextStatus();
    }

    Status Write(const void* data, std::uint32_t size) override
    {
        bytes.append(static_cast<const char*>(data), size);
        return nextStatus();
    }

    std::string bytes;
    int calls = 0;
    int failingCall = -1; // counted from 0

private:
    Status nextStatus() { return calls++ == failingCall ? kStreamFailure : kOk; }

    std::size_t position_ = 0;
};

// Appends the bytes of each value, for files written out by hand.
template <class... Values>
void appendBytes(std::string& bytes, const Values&... values)
{
    (bytes.append(reinterpret_cast<const char*>(&values), sizeof values), ...);
}

} // namespace kelvane::test
