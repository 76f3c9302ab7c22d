// The engine's own view of a stream, whether a file or an object of the host stands behind it.
// A stream belongs to one thread at a time and lives on the stack of whoever opened it.
#pragma once

#include <kelvane/status.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kelvane {

class iStreamForRead {
public:
    virtual Status getSize(std::uint64_t& size) = 0;
    // Reads up to `size` bytes; fewer is not a failure.
    virtual Status Read(void* buffer, std::uint32_t size, std::uint32_t& read) = 0;
    virtual Status Rewind() = 0;

protected:
    ~iStreamForRead() = default;
};

class iStreamForWrite {
public:
    // Writes everything or fails.
    virtual Status Write(const void* data, std::uint32_t size) = 0;

protected:
    ~iStreamForWrite() = default;
};

// Reads exactly `size` bytes. A stream that ends early gives kEndOfFile, which is left to the caller to log.
Status Read(iStreamForRead& stream, void* buffer, std::uint32_t size);

template <class Record>
Status readRecord(iStreamForRead& stream, Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    return Read(stream, &record, sizeof record);
}

template <class Record>
Status writeRecord(iStreamForWrite& stream, const Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    return stream.Write(&record, sizeof record);
}

} // namespace kelvane
