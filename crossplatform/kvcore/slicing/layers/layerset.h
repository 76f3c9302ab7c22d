// One print job after slicing, with everything that the host does to it: compress, save, load and look at.
// Once `create` or `load` has succeeded, any number of threads may use it.
#pragma once

#include "kvcore/slicing/layers/layerpictures.h"
#include "kvcore/slicing/layers/layersarchive.h"
#include "kvcore/slicing/sliceset.h"

namespace kelvane {

enum class ProjectorMode { Layer, SupportTips };

class LayerSet {
public:
    // Requires a slicer that has filled its volume.
    Status create(std::unique_ptr<CSlicerImpl> slicer);
    // Reads the frames of the models, and leaves those of the supports in the archive. A damaged frame is noticed only
    // when a picture needs it.
    Status load(iArchiveForRead& archive);

    const LayersHeader& header() const { return header_; }
    const LayerViewRect& viewRect() const { return viewRect_; }
    const CSlicerImpl* slicer() const { return slices_.slicer(); }

    // Pictures can be drawn meanwhile. kPointer when there are no voxels left to compress.
    Status kompress(ProgressRange progress);
    // kBounds until the layers have been compressed.
    Status save(iArchiveForWrite& archive) const;

    void setProjectorGradients(const ProjectorGradientParams& parameters);

    // The target is the visible rectangle of viewRect(). It is written only when the result is kOk; kFalse says that
    // there are no tips to show.
    Status generatePreview(std::int32_t layer, const PictureTarget& target);
    Status generateProjectorView(std::int32_t layer, ProjectorMode mode, const PictureTarget& target);

private:
    void setHeader(const LayersHeader& header);
    Status loadLayer(iArchiveForRead& archive, std::int32_t layer, Frame& buffer);
    const Compensation& compensationOf(std::int32_t layer) const;

    SliceSet slices_;
    LayersHeader header_;
    LayerViewRect viewRect_;
    std::int32_t filterStartLayer_ = 0;

    Mutex mutex_;        // held for a whole picture, and to change what pictures are made from
    Compensation early_; // up to the edge filter's start layer: these layers bond to the plate and get no tint
    Compensation late_;
};

} // namespace kelvane
