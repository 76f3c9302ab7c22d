// A job's archive in memory, read back the way a host would. Free of GoogleTest.
#pragma once

#include "kvcore/slicing/layers/layersarchive.h"
#include "support/images.h"
#include "support/memorystream.h"

#include <map>

namespace kelvane::test {

// 40 pixels and 20 layers a millimetre, which fills the default printer's projector; no filter and no distortion.
SlicingParameters defaultSlicingParameters(std::uint8_t downsampleMode = 4);

class MemoryArchive final : public iArchiveForRead, public iArchiveForWrite {
public:
    Status writeHeader(const LayersHeader& written) override;
    Status writeFrame(std::int32_t layer, FrameKind kind, std::span<const std::uint8_t> frame) override;
    Status readHeader(LayersHeader& read) override;
    Status getFrameSize(std::int32_t layer, FrameKind kind, std::int32_t& size) override;
    Status readFrame(std::int32_t layer, FrameKind kind, std::span<std::uint8_t> frame) override;

    // By plain libpng and XOR.
    Image8 modelLayer(std::int32_t layer) const;
    Image8 tipsLayer(std::int32_t layer) const;

    // Of the header and every byte of every frame.
    std::uint32_t digest() const;

    LayersHeader header;
    using Frames = std::map<std::pair<std::int32_t, FrameKind>, Bytes>; // by layer and kind
    Frames frames;
    int calls = 0;
    int failingCall = -1; // counted from 0; gives kStreamFailure

private:
    Status nextStatus() { return calls++ == failingCall ? kStreamFailure : kOk; }
    Image8 decodeLayer(std::int32_t layer, FrameKind keyKind, FrameKind deltaKind) const;
    Image8 decodeFrame(std::int32_t layer, FrameKind kind) const;
};

} // namespace kelvane::test
