// Looking at what the engine has drawn: a window to draw for, a camera that knows where a point lands, and the pixels
// of a Direct3D 9 surface.
#pragma once

#include "kvcore/utils/matrix.h"

#include <d3d9.h>
#include <iosfwd>
#include <string>
#include <vector>

namespace kelvane::test {

class HiddenWindow {
public:
    HiddenWindow();
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    operator HWND() const { return window_; }

private:
    HWND window_;
};

// All lengths are the millimetres of a build volume of the given height.
struct Lens {
    // A field of view of 30 degrees.
    static Lens perspective(Int2 size, Float3 eye, Float3 target, float buildHeight = 80);
    // Shows `width` millimetres from left to right.
    static Lens orthographic(Int2 size, Float3 eye, Float3 target, float width, float buildHeight = 80);

    Int2 pixelOf(Float3 point) const;

    Int2 size;
    float sceneScale;
    Matrix world, view, projection;
};

// In the order of a surface's bytes.
struct Pixel {
    std::uint8_t b, g, r, a;

    friend bool operator==(const Pixel&, const Pixel&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Pixel& pixel);
};

struct Picture {
    // Takes an A8R8G8B8 or X8R8G8B8 render target; the picture is empty if it cannot be read.
    static Picture read(IDirect3DSurface9* surface);

    Pixel at(Int2 position) const { return pixels.at(position.y * size.x + position.x); }

    // As a PNG, laid over a dark background.
    void save(const std::string& path) const;

    friend bool operator==(const Picture&, const Picture&) = default;

    Int2 size;
    std::vector<Pixel> pixels;
};

} // namespace kelvane::test
