// The host's streams as the engine's. A wrapper holds a reference on its stream, which must not be null.
#pragma once

#include "kvcore/utils/streams.h"
#include "kvnative/utils/comptr.h"

#include <kelvane/host.h>

namespace kelvane::win {

class CReadStreamWrapper final : public iStreamForRead {
public:
    explicit CReadStreamWrapper(iReadStream* stream) : stream_(stream) {}

    Status getSize(std::uint64_t& size) override;
    Status Read(void* buffer, std::uint32_t size, std::uint32_t& read) override;
    Status Rewind() override;

private:
    ComPtr<iReadStream> stream_;
};

class CWriteStreamWrapper final : public iStreamForWrite {
public:
    explicit CWriteStreamWrapper(iWriteStream* stream) : stream_(stream) {}

    Status Write(const void* data, std::uint32_t size) override;

private:
    ComPtr<iWriteStream> stream_;
};

} // namespace kelvane::win
