/*
 * Keeps a job's header and frames in memory as the engine writes them, and rebuilds layers from
 * them without the engine's decoder. Every call that gets as far as nextStatus() is counted, and
 * the one numbered failingCall reports a failure after its data has already been stored or handed
 * out.
 */
#include "support/layersarchive.h"

#include <functional>
#include <zlib.h>

namespace kelvane::test {

SlicingParameters defaultSlicingParameters(std::uint8_t downsampleMode)
{
    SlicingParameters parameters{
        .densityX = 40, .densityY = 40, .zNumerator = 20, .zDivisor = 1, .downsampleMode = downsampleMode};
    for (int point = 0; point < 9; ++point) {
        // Spreads a regular 3 by 3 grid over 0 to 1; point 5 lands at (1, 0.5).
        parameters.calibrationGrid[point][0] = 0.5f * (point % 3);
        parameters.calibrationGrid[point][1] = 0.5f * (point / 3);
    }
    return parameters;
}

Status MemoryArchive::writeHeader(const LayersHeader& written)
{
    header = written;
    return nextStatus();
}

Status MemoryArchive::writeFrame(std::int32_t layer, FrameKind kind, std::span<const std::uint8_t> frame)
{
    frames[{layer, kind}].assign(frame.begin(), frame.end());
    return nextStatus();
}

Status MemoryArchive::readHeader(LayersHeader& read)
{
    read = header;
    return nextStatus();
}

Status MemoryArchive::getFrameSize(std::int32_t layer, FrameKind kind, std::int32_t& size)
{
    const auto found = frames.find({layer, kind});
    // A missing frame is reported as size 0 with the usual status, not as an error.
    size = found == frames.end() ? 0 : std::int32_t(found->second.size());
    return nextStatus();
}

Status MemoryArchive::readFrame(std::int32_t layer, FrameKind kind, std::span<std::uint8_t> frame)
{
    const auto found = frames.find({layer, kind});
    // The buffer must have exactly the size of the frame. This refusal is not counted as a call.
    if (found == frames.end() || found->second.size() != frame.size())
        return kInvalidArg;
    std::ranges::copy(found->second, frame.begin());
    return nextStatus();
}

Image8 MemoryArchive::modelLayer(std::int32_t layer) const
{
    return decodeLayer(layer, FrameKind::ModelKey, FrameKind::ModelDelta);
}

Image8 MemoryArchive::tipsLayer(std::int32_t layer) const
{
    return decodeLayer(layer, FrameKind::SupportsKey, FrameKind::SupportsDelta);
}

Image8 MemoryArchive::decodeLayer(std::int32_t layer, FrameKind keyKind, FrameKind deltaKind) const
{
    // Each group of eight layers shares a key frame: layer 13 is the key of layer 8 XOR its own
    // delta.
    Image8 image = decodeFrame(layer / 8 * 8, keyKind);
    const Image8 delta = decodeFrame(layer, deltaKind);
    std::ranges::transform(image.pixels(), delta.pixels(), image.pixels().begin(), std::bit_xor<std::uint8_t>());
    return image;
}

Image8 MemoryArchive::decodeFrame(std::int32_t layer, FrameKind kind) const
{
    const auto found = frames.find({layer, kind});
    // Black is all zeros, so a missing key or delta changes nothing in the XOR.
    return found == frames.end() ? blackImage({header.width, header.height}) : decodePlainPng(found->second);
}

std::uint32_t MemoryArchive::digest() const
{
    std::string bytes;
    appendBytes(bytes, header);
    // The map is ordered by layer and kind, so the order in which frames were written does not
    // matter.
    for (const auto& [key, frame] : frames) {
        appendBytes(bytes, key.first, key.second);
        bytes.append(frame.begin(), frame.end());
    }
    return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

} // namespace kelvane::test
