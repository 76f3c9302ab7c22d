// The tiny printer and a Direct3D 9Ex device for its layer views.
#pragma once

#include "kvnative/interop/interophelper.h"

#include "support/coretest.h"
#include "support/slicedjobs.h"
#include "support/windows/picture.h"

#include <kelvane/layers.h>

namespace kelvane::test {

class LayersDeviceTest : public CoreTest {
protected:
    void SetUp() override
    {
        env.geometry = kTinyPrinter;
        ASSERT_EQ(interop_.CreateDevice(window_), S_OK);
    }

    IDirect3DDevice9Ex* device() const { return interop_.device9(); }

    static win::ComPtr<iLayersView> viewOf(iLayers& layers, BOOL projector)
    {
        win::ComPtr<iLayersView> view;
        EXPECT_EQ(layers.getView(projector, view.put()), S_OK);
        return view;
    }

    static Picture readBack(iLayersView& view)
    {
        win::ComPtr<IDirect3DSurface9> surface;
        return view.getSurface(surface.put()) == S_OK ? Picture::read(surface.get()) : Picture{};
    }

    // The layer image in grey on a black print area.
    static Picture placed(const Image8& image, const LayersHeader& header)
    {
        Picture picture{{320, 200}};
        for (int y = header.offsetY - 100; y < header.offsetY + 100; ++y) {
            for (int x = header.offsetX - 160; x < header.offsetX + 160; ++x) {
                const bool inside = x >= 0 && x < image.width() && y >= 0 && y < image.height();
                const std::uint8_t value = inside ? image.row(y)[x] : 0;
                picture.pixels.push_back({value, value, value, value});
            }
        }
        return picture;
    }

private:
    HiddenWindow window_;
    win::CInteropHelper interop_;
};

} // namespace kelvane::test
