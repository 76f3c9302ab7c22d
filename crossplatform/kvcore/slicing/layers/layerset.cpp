/*
 * Holds the layers of one job and draws them for the host. A set is filled either by create() from
 * a slicer or by load() from an archive, and both pass through setHeader(), which also derives the
 * view rectangle that drawing and gradients use, so one of them must come first. Drawing, the swap
 * of the compensations and the finish of kompress() exclude each other through mutex_.
 */
#include "kvcore/slicing/layers/layerset.h"

#include "kvcore/config/environment.h"
#include "kvcore/slicing/layers/layersheader.h"
#include "kvcore/slicing/layers/projectorgradients.h"
#include "kvcore/slicing/main/slicerimpl.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Even a PNG of noise is hardly larger than its pixels.
std::int64_t maxFrameSize(const LayersHeader& header)
{
    // Widened before multiplying, so that the product cannot overflow 32 bits. A 3840 x 2400 layer
    // may take 19480576 bytes.
    return 2 * std::int64_t(header.width) * header.height + (1 << 20);
}

bool isNegligible(const ProjectorGradient& gradient)
{
    return gradient.strength <= 0.0001;
}

// Moves the gradients' centres into image coordinates: with the origin at x = 100, a centre at 150
// becomes 50. It works on its own copy of the parameters.
ProjectorGradientParams relativeTo(Int2 origin, ProjectorGradientParams parameters)
{
    for (ProjectorGradient* gradient : {&parameters.dip, &parameters.peak}) {
        gradient->x -= float(origin.x);
        gradient->y -= float(origin.y);
    }
    return parameters;
}

} // namespace

Status LayerSet::create(std::unique_ptr<CSlicerImpl> slicer)
{
    KV_CHECK(slices_.create(std::move(slicer)));
    // The slicer has been moved away by now and can only be reached through slices_.
    setHeader(describeLayers(*slices_.slicer()));
    filterStartLayer_ = slices_.slicer()->settings.edgeFilter.startLayer;
    return kOk;
}

Status LayerSet::load(iArchiveForRead& archive)
{
    LayersHeader header{.size = 0};
    KV_CHECK(archive.readHeader(header));
    const PrinterGeometry& printer = environment().geometry;
    // Has to pass before the header's sizes and layer count are used to set up the slices, limit
    // the frames and run the loop.
    KV_PROPAGATE(checkStoredHeader(header, {printer.projectorWidth, printer.projectorHeight}));
    setHeader(header);

    slices_.createForFrames({header.width, header.height}, header.layerCount);
    // One buffer serves all layers, so its memory is reused.
    Frame buffer;
    for (std::int32_t layer = 0; layer < header.layerCount; ++layer)
        KV_CHECK(loadLayer(archive, layer, buffer));
    return kOk;
}

void LayerSet::setHeader(const LayersHeader& header)
{
    header_ = header;
    viewRect_ = computeLayerViewRect(header);
}

Status LayerSet::loadLayer(iArchiveForRead& archive, std::int32_t layer, Frame& buffer)
{
    std::int32_t size = 0;
    KV_CHECK_AS("layer", archive.getFrameSize(layer, modelFrameKind(layer), size));
    // Refuses a negative or oversized answer before it becomes an allocation.
    if (size < 0 || size > maxFrameSize(header_))
        return KV_FAIL_AS("layer", kInvalidArg);
    buffer.assign(size, 0);
    // Size 0 is no error: nothing is read, and the layer is entered with an empty frame.
    if (size > 0)
        KV_CHECK_AS("layer", archive.readFrame(layer, modelFrameKind(layer), buffer));
    slices_.haveFrame(layer, buffer);
    return kOk;
}

Status LayerSet::kompress(ProgressRange progress)
{
    // Compressing runs outside the lock, so drawing can go on meanwhile; only the finish shuts it
    // out.
    KV_CHECK(slices_.kompressMain(header_.minZ, progress));
    const std::lock_guard lock(mutex_);
    slices_.finish();
    return kOk;
}

Status LayerSet::save(iArchiveForWrite& archive) const
{
    KV_CHECK(archive.writeHeader(header_));
    Frame frame;
    for (std::int32_t layer = 0; layer < header_.layerCount; ++layer) {
        for (const FrameKind kind : {modelFrameKind(layer), supportsFrameKind(layer)}) {
            KV_CHECK(slices_.getFrame(layer, kind, frame));
            if (!frame.empty())
                KV_CHECK(archive.writeFrame(layer, kind, frame));
        }
    }
    return kOk;
}

void LayerSet::setProjectorGradients(const ProjectorGradientParams& parameters)
{
    // `early` is for the layers up to the filter's start layer and never gets the colour: it stays
    // white, or takes the gradients with white. `late` gets both gradients and colour.
    Compensation early;
    Compensation late;
    if (isNegligible(parameters.dip) && isNegligible(parameters.peak)) {
        late.color = parameters.color;
    } else {
        const Int2 size = {header_.width, header_.height};
        ProjectorGradientParams inImage = relativeTo(viewRect_.origin, parameters);
        late.image = ProjectorGradients::create(size, inImage);
        inImage.color = kWhite;
        if (filterStartLayer_ >= 1)
            early.image = ProjectorGradients::create(size, inImage);
    }

    // The images are computed before the lock is taken, so that drawing waits only for the two
    // moves.
    const std::lock_guard lock(mutex_);
    early_ = std::move(early);
    late_ = std::move(late);
}

const Compensation& LayerSet::compensationOf(std::int32_t layer) const
{
    // With minZ 10 and start layer 3, layers up to 13 use early_ and those from 14 on late_.
    return std::int64_t(layer) - header_.minZ <= filterStartLayer_ ? early_ : late_;
}

Status LayerSet::generatePreview(std::int32_t layer, const PictureTarget& target)
{
    // Held until the picture is drawn, since the pointers lead to images that slices_ manages.
    const std::lock_guard lock(mutex_);
    const Image8* model = nullptr;
    const Image8* supports = nullptr;
    const Image8* tips = nullptr;
    KV_CHECK(slices_.getLayerImage(layer, header_.minZ, model));
    KV_CHECK(slices_.getSupportsLayer(layer, SupportsVolume::All, supports));
    KV_CHECK(slices_.getSupportsLayer(layer, SupportsVolume::Tips, tips));
    drawPreview(*model, supports, tips, viewRect_, target);
    return kOk;
}

Status LayerSet::generateProjectorView(std::int32_t layer, ProjectorMode mode, const PictureTarget& target)
{
    const std::lock_guard lock(mutex_);
    const Image8* image = nullptr;
    if (mode == ProjectorMode::Layer) {
        KV_CHECK(slices_.getLayerImage(layer, header_.minZ, image));
        drawProjectorView(*image, compensationOf(layer), viewRect_, target);
        return kOk;
    }
    // Any other mode shows the tips alone, without compensation. If the layer has none, the answer
    // is kFalse and the target stays as it was.
    KV_CHECK(slices_.getSupportsLayer(layer, SupportsVolume::Tips, image));
    if (!image)
        return kFalse;
    drawProjectorView(*image, {}, viewRect_, target);
    return kOk;
}

} // namespace kelvane
