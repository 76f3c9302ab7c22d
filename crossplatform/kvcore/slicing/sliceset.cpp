#include "kvcore/slicing/sliceset.h"

#include "kvcore/slicing/blockstorage/supportscontainersset.h"
#include "kvcore/slicing/main/slicerimpl.h"
#include "kvcore/slicing/save/kompressor.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/parallel.h"

#include <atomic>

namespace kelvane {

// The slicer, and all that is of use only while it exists.
struct SliceSet::Voxels {
    struct Volume {
        std::unique_ptr<Downsampler> downsampler; // null for the supports of a job without any
        Image8 image;
    };

    std::unique_ptr<CSlicerImpl> slicer;
    // Set by the one run that compresses them. A run that fails gives them back for another; one that succeeds keeps
    // them until `finish` frees them.
    std::atomic<bool> claimed = false;
    Volume model;
    Volume supports;
    Volume tips;
    EdgeDetector detector;
};

Status SliceSet::create(std::unique_ptr<CSlicerImpl> slicer)
{
    const DownsampleMode mode = slicer->settings.mode;
    auto voxels = std::make_shared<Voxels>();
    KV_CHECK(Downsampler::construct(slicer->getContainers(), mode, voxels->model.downsampler));
    if (const auto& supports = slicer->getSupportsContainers()) {
        KV_CHECK(Downsampler::construct(supports->all, mode, voxels->supports.downsampler));
        KV_CHECK(Downsampler::construct(supports->tips, mode, voxels->tips.downsampler));
        hasSupports_ = true;
    }
    // A volume that was rasterised with other factors than it is reduced with would print at the wrong scale.
    const Downsampler& model = *voxels->model.downsampler;
    if (model.factors() != mode.factors())
        return KV_FAIL(kInvalidArg);

    createForFrames(model.imageSize(), model.layerCount());
    edgeOptions_ = slicer->settings.edgeFilter;
    voxels->slicer = std::move(slicer);
    voxels_ = std::move(voxels);
    return kOk;
}

void SliceSet::createForFrames(Int2 imageSize, std::int32_t layerCount)
{
    size_ = imageSize;
    layerCount_ = layerCount;
}

std::shared_ptr<SliceSet::Voxels> SliceSet::holdVoxels() const
{
    const std::lock_guard lock(voxelsMutex_);
    return voxels_;
}

const CSlicerImpl* SliceSet::slicer() const
{
    const auto voxels = holdVoxels();
    return voxels ? voxels->slicer.get() : nullptr;
}

Status SliceSet::kompressMain(std::int32_t layerOffset, ProgressRange progress)
{
    const auto voxels = holdVoxels();
    if (!voxels || voxels->claimed.exchange(true))
        return kPointer;
    // However a run that does not succeed ends, returned or thrown, it leaves the voxels to another.
    struct Claim {
        std::atomic<bool>& claimed;
        bool kept = false;
        ~Claim()
        {
            if (!kept)
                claimed = false;
        }
    } claim{voxels->claimed};

    const KeepWorkers workers;
    Kompressor kompressor(edgeOptions_, layerOffset);
    KV_CHECK(kompressor.run(*voxels->model.downsampler, model_.frames, progress));
    if (hasSupports_)
        KV_CHECK(kompressor.run(*voxels->tips.downsampler, tips_.frames, progress));
    claim.kept = true;
    return kOk;
}

void SliceSet::finish()
{
    std::shared_ptr<Voxels> released; // outside the lock: freeing a volume takes a while
    const std::lock_guard lock(voxelsMutex_);
    released.swap(voxels_);
}

Status SliceSet::getFrame(std::int32_t layer, FrameKind kind, Frame& frame) const
{
    if (!contains(layer) || layer >= storedCount())
        return kBounds;
    if (kind == modelFrameKind(layer))
        return model_.frames.getFrame(layer, frame);
    if (kind != supportsFrameKind(layer))
        return kInvalidArg;
    frame.clear();
    return hasSupports_ ? tips_.frames.getFrame(layer, frame) : kOk;
}

std::int32_t SliceSet::storedCount() const
{
    if (!holdVoxels())
        return layerCount_;
    // The tips are compressed after the models: until their frames are there too, a layer is not stored, or a save
    // would take their absence for empty frames.
    std::int32_t stored = model_.frames.completeLayers();
    if (hasSupports_)
        stored = std::min(stored, tips_.frames.completeLayers());
    return std::min(keyLayerOf(stored), layerCount_ - kLayersPerBatch);
}

Status SliceSet::getLayerImage(std::int32_t layer, std::int32_t layerOffset, const Image8*& picture)
{
    if (!contains(layer))
        return kBounds;
    if (const auto voxels = holdVoxels(); voxels && !model_.frames.canDecode(layer))
        return downsample(*voxels, layer, layerOffset, picture);
    return model_.decoder.dekompress(model_.frames, layer, size_, picture);
}

Status SliceSet::downsample(Voxels& voxels, std::int32_t layer, std::int32_t layerOffset, const Image8*& picture) const
{
    Image8& image = voxels.model.image;
    KV_CHECK(voxels.model.downsampler->getSingleLayer(layer, image));
    // Unlike the kompressor, this does not take a start layer of 0 to mean every layer.
    if (layer > std::int64_t(edgeOptions_.startLayer) + layerOffset)
        KV_CHECK(voxels.detector.apply(image, edgeOptions_));
    picture = &image;
    return kOk;
}

Status SliceSet::getSupportsLayer(std::int32_t layer, SupportsVolume which, const Image8*& picture)
{
    picture = nullptr;
    if (!contains(layer))
        return kBounds;
    if (!hasSupports_)
        return kFalse;
    const auto voxels = holdVoxels();
    if (!voxels)
        return which == SupportsVolume::Tips ? tips_.decoder.dekompress(tips_.frames, layer, size_, picture) : kFalse;

    Voxels::Volume& volume = which == SupportsVolume::Tips ? voxels->tips : voxels->supports;
    KV_CHECK(volume.downsampler->getSingleLayer(layer, volume.image));
    if (volume.image.isEmpty())
        return kFalse;
    picture = &volume.image;
    return kOk;
}

} // namespace kelvane
