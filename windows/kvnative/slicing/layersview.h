// The texture through which the host shows one layer. Pictures are drawn into system memory and copied from there, so
// that they outlast the loss of the front buffer.
#pragma once

#include "kvcore/slicing/layers/layerpictures.h"
#include "kvnative/utils/comroot.h"

#include <kelvane/layers.h>

#include <d3d9.h>
#include <functional>
#include <optional>

namespace kelvane::win {

class CLayersView final : public CComRoot<iLayersView> {
public:
    // Draws the visible rectangle of a layer, or gives kFalse when there is nothing to show.
    using Generator = std::function<Status(std::int32_t layer, const PictureTarget& target)>;

    // The second generator, if there is one, serves every mode but 0.
    HRESULT create(IDirect3DDevice9Ex* device, const LayerViewRect& rect, Generator generator,
                   Generator secondGenerator = {});

    HRESULT KELVANE_CALL setFrontBufferAvailable(BOOL available) override;
    HRESULT KELVANE_CALL getSurface(IDirect3DSurface9** surface) override;
    HRESULT KELVANE_CALL previewLayer(std::int32_t layer, std::int32_t mode) override;

private:
    struct Picture {
        std::int32_t layer;
        std::int32_t mode;

        friend bool operator==(const Picture&, const Picture&) = default;
    };

    HRESULT makeTexture(DWORD usage, D3DPOOL pool, ComPtr<IDirect3DTexture9>& texture) const;
    HRESULT createTexture();
    HRESULT draw(const Generator& generator, std::int32_t layer);

    ComPtr<IDirect3DDevice9Ex> device_;
    ComPtr<IDirect3DTexture9> shownTexture_; // null while the front buffer is unavailable
    ComPtr<IDirect3DTexture9> drawingTexture_;
    Generator generator_;
    Generator secondGenerator_;
    LayerViewRect rect_;
    std::optional<Picture> shown_;
};

} // namespace kelvane::win
