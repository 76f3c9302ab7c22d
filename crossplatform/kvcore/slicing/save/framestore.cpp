/*
 * Collects compressed frames by layer and turns them back into pictures. FrameStore guards its
 * frames with one mutex and hands out copies, so FrameDecoder decodes outside the lock. The
 * decoder first makes sure that it holds the key picture of the layer's batch, then decodes the
 * layer's own frame and combines the two by exclusive or.
 */
#include "kvcore/slicing/save/framestore.h"

#include "kvcore/image/pngcodec.h"
#include "kvcore/utils/failure.h"

#include <algorithm>

namespace kelvane {
namespace {

class FrameStream final : public iStreamForRead {
public:
    explicit FrameStream(std::span<const std::uint8_t> frame) : frame_(frame) {}

    Status getSize(std::uint64_t& size) override
    {
        size = frame_.size();
        return kOk;
    }

    // At the end of the frame this still succeeds, with `read` at 0.
    Status Read(void* buffer, std::uint32_t size, std::uint32_t& read) override
    {
        read = std::uint32_t(std::min<std::size_t>(size, frame_.size() - position_));
        std::copy_n(frame_.data() + position_, read, static_cast<std::uint8_t*>(buffer));
        position_ += read;
        return kOk;
    }

    Status Rewind() override
    {
        position_ = 0;
        return kOk;
    }

private:
    std::span<const std::uint8_t> frame_;
    std::size_t position_ = 0;
};

} // namespace

void FrameStore::haveFrame(std::int32_t layer, std::span<const std::uint8_t> frame)
{
    // Copied before the lock is taken, so that other threads don't wait for it.
    Frame copy(frame.begin(), frame.end());
    const std::lock_guard lock(mutex_);
    if (std::size_t(layer) >= frames_.size())
        frames_.resize(std::size_t(layer) + 1);
    frames_[layer] = std::move(copy);
    // With layers 0, 1 and 3 stored the count is 2; once layer 2 arrives it moves on to 4.
    while (completeLayers_ < frames_.size() && frames_[completeLayers_])
        ++completeLayers_;
}

Status FrameStore::getFrame(std::int32_t layer, Frame& frame) const
{
    const std::lock_guard lock(mutex_);
    const Frame* stored = find(layer);
    if (!stored)
        return kBounds;
    frame = *stored;
    return kOk;
}

bool FrameStore::canDecode(std::int32_t layer) const
{
    const std::lock_guard lock(mutex_);
    return find(layer) && find(keyLayerOf(layer));
}

std::int32_t FrameStore::completeLayers() const
{
    const std::lock_guard lock(mutex_);
    return std::int32_t(completeLayers_);
}

// The caller holds the mutex for as long as it uses the pointer, since a new frame may move the
// others. A negative layer turns into a huge index and is not found.
const Frame* FrameStore::find(std::int32_t layer) const
{
    return std::size_t(layer) < frames_.size() && frames_[layer] ? &*frames_[layer] : nullptr;
}

Status FrameDecoder::dekompress(const FrameStore& store, std::int32_t layer, Int2 size, const Image8*& picture)
{
    if (const std::int32_t keyLayer = keyLayerOf(layer); keyLayer_ != keyLayer) {
        keyLayer_.reset(); // a damaged frame leaves half a picture behind
        KV_CHECK(decode(store, keyLayer, size, key_));
        keyLayer_ = keyLayer;
    }
    if (isKeyLayer(layer)) {
        picture = &key_;
        return kOk;
    }
    KV_CHECK(decode(store, layer, size, output_));
    output_ ^= key_;
    picture = &output_;
    return kOk;
}

Status FrameDecoder::decode(const FrameStore& store, std::int32_t layer, Int2 size, Image8& image)
{
    KV_PROPAGATE(store.getFrame(layer, frame_));
    // An empty frame did arrive and stands for a picture of zeros; one that hasn't arrived already
    // failed above.
    if (frame_.empty())
        return image.create(size);
    FrameStream stream(frame_);
    return loadGrayscale(image, stream, size);
}

} // namespace kelvane
