#include "kvnative/slicing/layersview.h"

#include <algorithm>

namespace kelvane::win {
namespace {

// Holds a texture's pixels for as long as it takes to write them, whatever is thrown meanwhile.
class LockedTexture {
public:
    explicit LockedTexture(IDirect3DTexture9& texture) : texture_(texture) {}
    LockedTexture(const LockedTexture&) = delete;
    LockedTexture& operator=(const LockedTexture&) = delete;
    ~LockedTexture() { unlock(); }

    // Requires a rectangle that is not empty.
    HRESULT lock(Int2 origin, Int2 size)
    {
        const RECT area = {origin.x, origin.y, origin.x + size.x, origin.y + size.y};
        D3DLOCKED_RECT locked{};
        KV_PROPAGATE(texture_.LockRect(0, &locked, &area, 0));
        target_.pitch = locked.Pitch / sizeof(std::uint32_t);
        target_.pixels = {static_cast<std::uint32_t*>(locked.pBits), (size.y - 1) * target_.pitch + size.x};
        return S_OK;
    }

    HRESULT unlock() { return std::exchange(target_, {}).pixels.empty() ? S_OK : texture_.UnlockRect(0); }

    const PictureTarget& target() const { return target_; }

private:
    IDirect3DTexture9& texture_;
    PictureTarget target_;
};

} // namespace

HRESULT CLayersView::create(IDirect3DDevice9Ex* device, const LayerViewRect& rect, Generator generator,
                            Generator secondGenerator)
{
    if (!device)
        return KV_FAIL(E_POINTER);
    device_ = device;
    rect_ = rect;
    generator_ = std::move(generator);
    secondGenerator_ = std::move(secondGenerator);

    // No picture ever writes outside the visible rectangle, so that part stays black from here on.
    KV_CHECK(makeTexture(0, D3DPOOL_SYSTEMMEM, drawingTexture_));
    LockedTexture drawing(*drawingTexture_);
    KV_CHECK(drawing.lock({}, rect.printArea));
    std::ranges::fill(drawing.target().pixels, 0);
    KV_CHECK(drawing.unlock());

    KV_CHECK(createTexture());
    return S_OK;
}

HRESULT CLayersView::makeTexture(DWORD usage, D3DPOOL pool, ComPtr<IDirect3DTexture9>& texture) const
{
    const Int2 size = rect_.printArea;
    return device_->CreateTexture(size.x, size.y, 1, usage, D3DFMT_A8R8G8B8, pool, texture.put(), nullptr);
}

HRESULT CLayersView::createTexture()
{
    KV_CHECK(makeTexture(D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, shownTexture_));
    // Direct3D copies only what was drawn since the last copy, but a new texture needs the black margins too.
    KV_CHECK(drawingTexture_->AddDirtyRect(nullptr));
    const std::optional<Picture> last = std::exchange(shown_, std::nullopt);
    if (!last)
        return S_OK;
    // The drawing still holds the last picture, which must stay where the layer to show again has no tips.
    KV_CHECK(device_->UpdateTexture(drawingTexture_.get(), shownTexture_.get()));
    return previewLayer(last->layer, last->mode);
}

HRESULT CLayersView::setFrontBufferAvailable(BOOL available)
try {
    if (available)
        return createTexture();
    shownTexture_.reset();
    return S_OK;
}
KV_GUARD

HRESULT CLayersView::getSurface(IDirect3DSurface9** surface)
try {
    if (!surface)
        return E_POINTER;
    *surface = nullptr;
    return shownTexture_ ? shownTexture_->GetSurfaceLevel(0, surface) : E_POINTER;
}
KV_GUARD

HRESULT CLayersView::previewLayer(std::int32_t layer, std::int32_t mode)
try {
    const Picture picture = {layer, mode};
    if (shown_ == picture)
        return S_OK;
    const Generator& generator = mode == 0 ? generator_ : secondGenerator_;
    if (!generator)
        return KV_FAIL(E_INVALIDARG);

    const HRESULT drawn = draw(generator, layer);
    KV_CHECK(drawn);
    if (drawn != S_FALSE) {
        if (!shownTexture_)
            return KV_FAIL(D3DERR_INVALIDCALL);
        KV_CHECK(device_->UpdateTexture(drawingTexture_.get(), shownTexture_.get()));
    }
    shown_ = picture;
    return drawn;
}
KV_GUARD

HRESULT CLayersView::draw(const Generator& generator, std::int32_t layer)
{
    LockedTexture drawing(*drawingTexture_);
    if (rect_.visibleSize != Int2{})
        KV_PROPAGATE(drawing.lock(rect_.visibleOrigin, rect_.visibleSize));
    const Status drawn = generator(layer, drawing.target());
    KV_PROPAGATE(drawn);
    KV_PROPAGATE(drawing.unlock());
    return drawn;
}

} // namespace kelvane::win
