#include "support/windows/picture.h"

#include "kvcore/utils/numeric.h"
#include "kvnative/utils/comptr.h"

#include <ostream>
#include <png.h>

namespace kelvane::test {
namespace {

Lens lookAt(Int2 size, Float3 eye, Float3 target, float buildHeight)
{
    const float scale = 2 / buildHeight;
    const Float3 up = eye.xy() == target.xy() ? Float3{0, 1, 0} : Float3{0, 0, 1};
    return {.size = size, .sceneScale = scale, .view = matrixLookToLH(eye * scale, target - eye, up)};
}

} // namespace

HiddenWindow::HiddenWindow()
    : window_(CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr))
{
}

HiddenWindow::~HiddenWindow()
{
    DestroyWindow(window_);
}

Lens Lens::perspective(Int2 size, Float3 eye, Float3 target, float buildHeight)
{
    Lens lens = lookAt(size, eye, target, buildHeight);
    lens.projection = perspectiveFovLH(float(toRadians(30)), float(size.x) / size.y, 0.01f, 100);
    return lens;
}

Lens Lens::orthographic(Int2 size, Float3 eye, Float3 target, float width, float buildHeight)
{
    Lens lens = lookAt(size, eye, target, buildHeight);
    lens.projection = orthographicLH(width * lens.sceneScale, width * lens.sceneScale * size.y / size.x, 0.01f, 100);
    return lens;
}

Int2 Lens::pixelOf(Float3 point) const
{
    const Float3 clip = transformPoint(point * sceneScale, world * view * projection);
    return {floorToInt((1 + clip.x) / 2 * size.x), floorToInt((1 - clip.y) / 2 * size.y)};
}

std::ostream& operator<<(std::ostream& out, const Pixel& pixel)
{
    return out << "rgba(" << +pixel.r << ", " << +pixel.g << ", " << +pixel.b << ", " << +pixel.a << ")";
}

Picture Picture::read(IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC desc;
    win::ComPtr<IDirect3DDevice9> device;
    win::ComPtr<IDirect3DSurface9> copy;
    D3DLOCKED_RECT locked;
    if (!surface || FAILED(surface->GetDesc(&desc)) || FAILED(surface->GetDevice(device.put())) ||
        FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, copy.put(),
                                                   nullptr)) ||
        FAILED(device->GetRenderTargetData(surface, copy.get())) ||
        FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return {};

    Picture picture{{int(desc.Width), int(desc.Height)}};
    for (int y = 0; y < picture.size.y; ++y) {
        const auto* row = reinterpret_cast<const Pixel*>(static_cast<const char*>(locked.pBits) + y * locked.Pitch);
        picture.pixels.insert(picture.pixels.end(), row, row + picture.size.x);
    }
    copy->UnlockRect();
    return picture;
}

void Picture::save(const std::string& path) const
{
    constexpr int kBackground = 40;
    std::vector<std::uint8_t> rgb;
    for (const Pixel pixel : pixels)
        for (const int channel : {pixel.r, pixel.g, pixel.b})
            rgb.push_back(std::uint8_t(std::min(channel + kBackground * (255 - pixel.a) / 255, 255)));

    png_image image{.version = PNG_IMAGE_VERSION,
                    .width = png_uint_32(size.x),
                    .height = png_uint_32(size.y),
                    .format = PNG_FORMAT_RGB};
    png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
}

} // namespace kelvane::test
