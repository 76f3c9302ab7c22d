// The layer images of one job. They come from the slicer's voxels until they have been compressed, and from frames
// afterwards; a job that was loaded has only frames.
//
// The caller keeps requests for pictures apart from each other and from `finish`. Everything else may run beside them,
// on any number of threads.
#pragma once

#include "kvcore/slicing/save/framestore.h"
#include "kvcore/utils/progress.h"

#include <memory>

namespace kelvane {

class CSlicerImpl;

// Only the tips are compressed, so the pictures of all supports end with the voxels.
enum class SupportsVolume { All, Tips };

class SliceSet {
public:
    // One of the two begins a set's life. A stored job then hands every frame of the models to haveFrame.
    Status create(std::unique_ptr<CSlicerImpl> slicer);
    void createForFrames(Int2 imageSize, std::int32_t layerCount);
    void haveFrame(std::int32_t layer, std::span<const std::uint8_t> frame) { model_.frames.haveFrame(layer, frame); }

    // Null once the voxels are gone.
    const CSlicerImpl* slicer() const;

    // Makes the frames of the models, then those of the tips; progress runs through its range for each. `layerOffset`,
    // here and below, is the layer from which the edge filter's start layer is counted. kPointer without voxels, and
    // while another run has them. A run that fails, returned or thrown, leaves them to the next.
    Status kompressMain(std::int32_t layerOffset, ProgressRange progress);
    // Frees the voxels. Requires that every frame is there.
    void finish();

    // kBounds for a layer at or above storedCount(), kInvalidArg for a kind that the layer does not have.
    Status getFrame(std::int32_t layer, FrameKind kind, Frame& frame) const;
    // The layers below it have all their frames, of the models and of the tips. While the set is being compressed, or
    // after a compression failed, these are whole batches, but never all layers: only a finished set saves whole.
    std::int32_t storedCount() const;

    // A picture lasts until the next request for the same volume, or `finish`. Where no supports are to be shown the
    // result is kFalse and the picture null.
    Status getLayerImage(std::int32_t layer, std::int32_t layerOffset, const Image8*& picture);
    Status getSupportsLayer(std::int32_t layer, SupportsVolume which, const Image8*& picture);

private:
    struct Voxels;

    struct StoredVolume {
        FrameStore frames;
        FrameDecoder decoder;
    };

    bool contains(std::int32_t layer) const { return layer >= 0 && layer < layerCount_; }
    std::shared_ptr<Voxels> holdVoxels() const;
    Status downsample(Voxels& voxels, std::int32_t layer, std::int32_t layerOffset, const Image8*& picture) const;

    Int2 size_;
    std::int32_t layerCount_ = 0;
    EdgeFilterOptions edgeOptions_;
    bool hasSupports_ = false;
    StoredVolume model_;
    StoredVolume tips_;

    mutable Mutex voxelsMutex_;
    std::shared_ptr<Voxels> voxels_; // whoever reads them holds them, whichever thread finishes the set meanwhile
};

} // namespace kelvane
