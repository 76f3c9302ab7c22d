// The engine's own view of the archive in which the host keeps a job.
#pragma once

#include <kelvane/records/slicing.h>
#include <kelvane/status.h>

#include <span>

namespace kelvane {

class iArchiveForWrite {
public:
    virtual Status writeHeader(const LayersHeader& header) = 0;
    virtual Status writeFrame(std::int32_t layer, FrameKind kind, std::span<const std::uint8_t> frame) = 0;

protected:
    ~iArchiveForWrite() = default;
};

// Nothing that it answers is trusted.
class iArchiveForRead {
public:
    virtual Status readHeader(LayersHeader& header) = 0;
    virtual Status getFrameSize(std::int32_t layer, FrameKind kind, std::int32_t& size) = 0;
    virtual Status readFrame(std::int32_t layer, FrameKind kind, std::span<std::uint8_t> frame) = 0;

protected:
    ~iArchiveForRead() = default;
};

} // namespace kelvane
