/*
 * Turns a read that succeeds but delivers fewer bytes than asked into kEndOfFile.
 */
#include "kvcore/utils/streams.h"

#include "kvcore/utils/failure.h"

namespace kelvane {

Status Read(iStreamForRead& stream, void* buffer, std::uint32_t size)
{
    std::uint32_t read = 0;
    KV_CHECK(stream.Read(buffer, size, read));
    return read == size ? kOk : kEndOfFile;
}

} // namespace kelvane
