// The target of a pick: one pixel to draw into, and the way to get it back from the GPU.
#pragma once

#include "kvnative/view/gpuresources.h"

namespace kelvane::win {

class PickerRenderTarget {
public:
    static constexpr PixelSize kSize{1, 1};

    HRESULT Create(ID3D11Device* device, DXGI_FORMAT format);

    ID3D11RenderTargetView* view() const { return view_.get(); }

    // Binds it without blending; `depth` may be null.
    void bind(ID3D11DeviceContext* context, ID3D11DepthStencilView* depth) const;

    // Waits for the GPU. `Texel` must be as large as the format's.
    template <class Texel>
    HRESULT read(ID3D11DeviceContext* context, Texel& texel) const
    {
        return readTexture(context, texture_.get(), staging_.get(), &texel);
    }

    // The same for the model picker, whose failed read leaves a line of its own before the picker's.
    HRESULT Get(ID3D11DeviceContext* context, void* texel, std::size_t texelBytes) const;

private:
    ComPtr<ID3D11Texture2D> texture_;
    ComPtr<ID3D11Texture2D> staging_;
    ComPtr<ID3D11RenderTargetView> view_;
};

} // namespace kelvane::win
