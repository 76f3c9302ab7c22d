// One picture that Direct3D 11 writes and Direct3D 9Ex reads. Where the system can share a surface between the two,
// it is a single texture; where it cannot, there is one on each side and the pixels travel through main memory.
#pragma once

#include "kvnative/view/gpuresources.h"

#include <d3d9.h>

namespace kelvane::win {

inline constexpr DXGI_FORMAT kFrameFormat = DXGI_FORMAT_B8G8R8A8_UNORM;

// A Direct3D 9Ex render target in the format of a frame.
HRESULT createFrameTexture9(IDirect3DDevice9Ex* device9, PixelSize size, ComPtr<IDirect3DTexture9>& texture,
                            HANDLE* shareHandle = nullptr);

class SharedFrame {
public:
    HRESULT Create(IDirect3DDevice9Ex* device9, ID3D11Device* device, PixelSize size);

    ID3D11Texture2D* texture() const { return texture_.get(); }
    IDirect3DTexture9* texture9() const { return texture9_.get(); }

    // Returns once texture9 shows everything that the context has written to texture.
    HRESULT handOver(IDirect3DDevice9Ex* device9, ID3D11DeviceContext* context);

private:
    HRESULT openShared(ID3D11Device* device, HANDLE shareHandle);
    HRESULT createCarriers(IDirect3DDevice9Ex* device9, ID3D11Device* device, PixelSize size);
    HRESULT waitForGpu(ID3D11DeviceContext* context);
    HRESULT carryOver(IDirect3DDevice9Ex* device9, ID3D11DeviceContext* context);

    ComPtr<IDirect3DTexture9> texture9_;
    ComPtr<ID3D11Texture2D> texture_;

    // With a shared surface.
    ComPtr<ID3D11Query> finished_;

    // Without one.
    ComPtr<ID3D11Texture2D> staging_;
    ComPtr<IDirect3DTexture9> staging9_;
};

} // namespace kelvane::win
