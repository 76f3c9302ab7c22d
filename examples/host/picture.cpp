/*
 * Turns a Direct3D surface into an opaque PNG file in two stages. The pixels are first copied from
 * the device to system memory and blended over the background into a packed array, which the
 * Windows Imaging Component then encodes. Only that array passes between the stages, so the
 * surface is no longer needed once encoding starts. Each call that fails throws through `check`,
 * with the stage named in the message.
 */
#include "picture.h"

#include "engine.h"

#include <algorithm>
#include <d3d9.h>
#include <vector>
#include <wincodec.h>

namespace {

// Rows run from top to bottom, three bytes a pixel in the order blue, green, red, without padding.
struct Bitmap {
    UINT width, height;
    std::vector<BYTE> bgr;
};

Bitmap readBack(IDirect3DSurface9* surface, std::uint32_t background)
{
    const std::string doing = "read a surface";
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    ComPtr<IDirect3DDevice9> device;
    ComPtr<IDirect3DSurface9> copy;
    check(surface->GetDesc(&desc), doing);
    check(surface->GetDevice(&device), doing);
    check(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
          doing);
    // The copy has the same size and format as the source, which this call demands, and lies in
    // system memory, where it can be locked.
    check(device->GetRenderTargetData(surface, copy.Get()), doing);
    check(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), doing);

    Bitmap bitmap{desc.Width, desc.Height};
    for (UINT y = 0; y < desc.Height; ++y) {
        // Pitch can exceed four bytes a pixel, so each row is found from it and not from the end
        // of the last.
        const BYTE* pixel = static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch;
        for (UINT x = 0; x < desc.Width; ++x, pixel += 4) {
            for (int channel = 0; channel < 3; ++channel) {
                // Channel 0 is blue, the lowest byte of both pixel and background. Over a
                // background of 40, a pixel of value 50 and alpha 102 gives 40 * 153 / 255 = 24,
                // in total 74.
                const int behind = BYTE(background >> 8 * channel) * (255 - pixel[3]) / 255;
                bitmap.bgr.push_back(BYTE(std::min(pixel[channel] + behind, 255)));
            }
        }
    }
    copy->UnlockRect();
    return bitmap;
}

} // namespace

void savePicture(IDirect3DSurface9* surface, std::uint32_t background, const std::filesystem::path& path)
{
    Bitmap bitmap = readBack(surface, background);

    const std::string doing = "write " + path.string();
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> file;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)), doing);
    check(factory->CreateStream(&file), doing);
    check(file->InitializeFromFilename(path.c_str(), GENERIC_WRITE), doing);
    check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), doing);
    check(encoder->Initialize(file.Get(), WICBitmapEncoderNoCache), doing);
    check(encoder->CreateNewFrame(&frame, nullptr), doing);
    check(frame->Initialize(nullptr), doing);
    check(frame->SetSize(bitmap.width, bitmap.height), doing);
    check(frame->SetPixelFormat(&format), doing);
    check(frame->WritePixels(bitmap.height, 3 * bitmap.width, UINT(bitmap.bgr.size()), bitmap.bgr.data()), doing);
    // The frame has to be committed before the encoder, which then completes the file.
    check(frame->Commit(), doing);
    check(encoder->Commit(), doing);
}
