/*
 * Presents a LayerSet, built from a slicer or read from an archive, through two views: a preview
 * and a projector picture. create or load fills the layer set first and then makes both views,
 * whose generators draw from that same set on demand. Saving and loading go through small adapters
 * that put the caller's archive behind the interface the layer set expects.
 */
#include "kvnative/slicing/layers.h"

#include "kvcore/slicing/layers/layerset.h"
#include "kvcore/slicing/main/slicerimpl.h"
#include "kvnative/slicing/layersview.h"

namespace kelvane::win {
namespace {

// Only borrows the archive, so it must not outlive the call that made it. The two host values are
// kept just to be handed on with the header, without being interpreted.
class ArchiveWriter final : public iArchiveForWrite {
public:
    ArchiveWriter(iLayersArchive& archive, std::uint64_t hostValue1, std::uint64_t hostValue2)
        : archive_(archive), hostValue1_(hostValue1), hostValue2_(hostValue2)
    {
    }

    Status writeHeader(const LayersHeader& header) override
    {
        return Status(archive_.writeHeader(&header, hostValue1_, hostValue2_));
    }

    Status writeFrame(std::int32_t layer, FrameKind kind, std::span<const std::uint8_t> frame) override
    {
        // The archive takes a signed 32-bit size, so a frame has to stay below 2 GiB.
        return Status(archive_.writeFrame(layer, kind, frame.data(), std::int32_t(frame.size())));
    }

private:
    iLayersArchive& archive_;
    std::uint64_t hostValue1_;
    std::uint64_t hostValue2_;
};

// Borrows the archive as ArchiveWriter does. readFrame passes on the size of the span it is given,
// so the buffer must have its final size beforehand; getFrameSize supplies that size.
class ArchiveReader final : public iArchiveForRead {
public:
    explicit ArchiveReader(iLayersArchive& archive) : archive_(archive) {}

    Status readHeader(LayersHeader& header) override { return Status(archive_.readHeader(&header)); }

    Status getFrameSize(std::int32_t layer, FrameKind kind, std::int32_t& size) override
    {
        return Status(archive_.getFrameSize(layer, kind, &size));
    }

    Status readFrame(std::int32_t layer, FrameKind kind, std::span<std::uint8_t> frame) override
    {
        return Status(archive_.readFrame(layer, kind, frame.data(), std::uint32_t(frame.size())));
    }

private:
    iLayersArchive& archive_;
};

CLayersView::Generator previewGenerator(std::shared_ptr<LayerSet> layers)
{
    // Captures the shared pointer by value, so a view that is still in use keeps the layers alive
    // after CLayers has gone.
    return [layers](std::int32_t layer, const PictureTarget& target) { return layers->generatePreview(layer, target); };
}

CLayersView::Generator projectorGenerator(std::shared_ptr<LayerSet> layers, ProjectorMode mode)
{
    // The mode is fixed when the generator is made, which is why the projector view is given two
    // of them over the same layers.
    return [layers, mode](std::int32_t layer, const PictureTarget& target) {
        return layers->generateProjectorView(layer, mode, target);
    };
}

} // namespace

CLayers::CLayers() : layers_(std::make_shared<LayerSet>()) {}

HRESULT CLayers::create(IDirect3DDevice9Ex* device, std::unique_ptr<CSlicerImpl> slicer)
{
    // The slicer passes to the layer set here. The views come second because createBothViews asks
    // the filled set for its view rectangle.
    KV_PROPAGATE(layers_->create(std::move(slicer)));
    return createBothViews(device);
}

HRESULT CLayers::load(IDirect3DDevice9Ex* device, iLayersArchive* archive)
{
    if (!archive)
        return KV_FAIL(E_POINTER);
    ArchiveReader reader(*archive);
    KV_PROPAGATE(layers_->load(reader));
    return createBothViews(device);
}

HRESULT CLayers::createBothViews(IDirect3DDevice9Ex* device)
{
    // Both views are completed in local pointers and stored together at the end. If any step
    // fails, the members keep their former values, and never one new view beside an old one.
    ComPtr<CLayersView> preview;
    ComPtr<CLayersView> projector;
    KV_CHECK(createInstance(preview));
    KV_CHECK(createInstance(projector));
    KV_CHECK(preview->create(device, layers_->viewRect(), previewGenerator(layers_)));
    KV_CHECK(projector->create(device, layers_->viewRect(), projectorGenerator(layers_, ProjectorMode::Layer),
                               projectorGenerator(layers_, ProjectorMode::SupportTips)));
    previewView_ = std::move(preview);
    projectorView_ = std::move(projector);
    return S_OK;
}

HRESULT CLayers::getInfo(LayersHeader* header)
try {
    if (!header)
        return KV_FAIL(E_POINTER);
    *header = layers_->header();
    // Changes the caller's copy only; the header inside the layer set keeps the full mode. For a
    // volume mode the caller sees just the xy factor, other modes pass through unchanged.
    if (const DownsampleMode mode{std::uint8_t(header->downsampleMode)}; mode.isVolume())
        header->downsampleMode = mode.xyFactor();
    return S_OK;
}
KV_GUARD

HRESULT CLayers::getView(BOOL projector, iLayersView** view)
try {
    // The view is handed out with a reference of its own: the temporary ComPtr adds one and detach
    // gives it to the caller, who has to release it.
    if (!view)
        return KV_FAIL(E_POINTER);
    *view = ComPtr(projector ? projectorView_ : previewView_).detach();
    return S_OK;
}
KV_GUARD

HRESULT CLayers::setProjectorGradients(const ProjectorGradientParams* parameters)
try {
    if (!parameters)
        return KV_FAIL(E_POINTER);
    layers_->setProjectorGradients(*parameters);
    return S_OK;
}
KV_GUARD

HRESULT CLayers::kompress(ProgressCallback progress)
try {
    // Lives on this stack frame, so it may be used only until the call below returns.
    ProgressReporter reporter(progress);
    return layers_->kompress({&reporter});
}
KV_GUARD

HRESULT CLayers::save(iLayersArchive* archive, std::uint64_t hostValue1, std::uint64_t hostValue2)
try {
    if (!archive)
        return KV_FAIL(E_POINTER);
    // The host values travel in the writer because the layer set's save has no parameters for
    // them.
    ArchiveWriter writer(*archive, hostValue1, hostValue2);
    return layers_->save(writer);
}
KV_GUARD

std::uint64_t CLayers::getSlicerHandle()
{
    // A plain address that carries no ownership: it is good only while the layer set keeps its
    // slicer, and a null slicer gives 0. Going through uintptr_t widens a 32-bit pointer with
    // zeros.
    return reinterpret_cast<std::uintptr_t>(layers_->slicer());
}

} // namespace kelvane::win
