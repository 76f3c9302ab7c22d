#include "kvnative/utils/streamwrappers.h"

namespace kelvane::win {

Status CReadStreamWrapper::getSize(std::uint64_t& size)
{
    return Status(stream_->getSize(&size));
}

Status CReadStreamWrapper::Read(void* buffer, std::uint32_t size, std::uint32_t& read)
{
    KV_CHECK(stream_->Read(buffer, size, &read));
    // Readers take the count as the end of what the buffer holds.
    if (read > size)
        return KV_FAIL(kBounds);
    return kOk;
}

Status CReadStreamWrapper::Rewind()
{
    KV_CHECK(stream_->Rewind());
    return kOk;
}

Status CWriteStreamWrapper::Write(const void* data, std::uint32_t size)
{
    KV_CHECK(stream_->Write(data, size));
    return kOk;
}

} // namespace kelvane::win
