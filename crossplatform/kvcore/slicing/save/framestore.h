// The frames of one volume, and the way from them back to pictures.
#pragma once

#include "kvcore/image/image8.h"
#include "kvcore/platform/sync.h"
#include "kvcore/slicing/save/frames.h"

#include <optional>

namespace kelvane {

// Any number of threads may add and read frames at once.
class FrameStore final : public iSlicesSink {
public:
    // Requires a layer that is not negative.
    void haveFrame(std::int32_t layer, std::span<const std::uint8_t> frame) override;

    // kBounds for a frame that has not arrived.
    Status getFrame(std::int32_t layer, Frame& frame) const;

    // Whether both frames that the layer's picture needs have arrived.
    bool canDecode(std::int32_t layer) const;

    // The layers below it have all arrived.
    std::int32_t completeLayers() const;

private:
    const Frame* find(std::int32_t layer) const;

    mutable Mutex mutex_;
    std::vector<std::optional<Frame>> frames_; // by layer
    std::size_t completeLayers_ = 0;
};

// Keeps the last key picture, so that a walk through the layers decodes one frame for each. It serves one store, and
// one thread at a time.
class FrameDecoder {
public:
    // The picture lasts until the next call. A frame that is no PNG of this size fails, each time it is needed.
    Status dekompress(const FrameStore& store, std::int32_t layer, Int2 size, const Image8*& picture);

private:
    Status decode(const FrameStore& store, std::int32_t layer, Int2 size, Image8& image);

    std::optional<std::int32_t> keyLayer_; // the layer that key_ holds
    Image8 key_;
    Image8 output_;
    Frame frame_;
};

} // namespace kelvane
