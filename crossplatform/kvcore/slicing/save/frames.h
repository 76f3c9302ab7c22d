// Compressed layers: a key frame for the first layer of each batch and a delta frame for each of the others.
#pragma once

#include <kelvane/records/slicing.h>

#include <cstdint>
#include <span>
#include <vector>

namespace kelvane {

// A PNG, or no bytes for a picture of zeros.
using Frame = std::vector<std::uint8_t>;

constexpr std::int32_t keyLayerOf(std::int32_t layer)
{
    return layer - layer % kLayersPerBatch;
}

constexpr bool isKeyLayer(std::int32_t layer)
{
    return keyLayerOf(layer) == layer;
}

constexpr FrameKind modelFrameKind(std::int32_t layer)
{
    return isKeyLayer(layer) ? FrameKind::ModelKey : FrameKind::ModelDelta;
}

constexpr FrameKind supportsFrameKind(std::int32_t layer)
{
    return isKeyLayer(layer) ? FrameKind::SupportsKey : FrameKind::SupportsDelta;
}

class iSlicesSink {
public:
    // Frames arrive in any order and from several threads at once.
    virtual void haveFrame(std::int32_t layer, std::span<const std::uint8_t> frame) = 0;

protected:
    ~iSlicesSink() = default;
};

} // namespace kelvane
