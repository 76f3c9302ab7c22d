/*
 * Turns 8-bit layer images into 32-bit pixels. Both drawing functions choose a colour rule and
 * hand it to paint(), which walks the visible rectangle and asks the rule for each pixel by its
 * index in the layer. One index serves the model, supports, tips and levels alike, so all of them
 * must have the same size.
 */
#include "kvcore/slicing/layers/layerpictures.h"

#include "kvcore/image/pixelruns.h"

namespace kelvane {
namespace {

constexpr std::uint32_t argb(int alpha, int red, int green, int blue)
{
    // The masks wrap a value outside 0 to 255; they do not clamp it.
    return std::uint32_t(alpha & 255) << 24 | (red & 255) << 16 | (green & 255) << 8 | (blue & 255);
}

constexpr std::uint32_t grey(std::uint8_t value)
{
    // The value goes into alpha as well: 0x80 becomes 0x80808080.
    return value * 0x01010101u;
}

constexpr std::uint32_t tinted(int model, int supports, int tips)
{
    // The supports must be part of the model image, as the tint is taken away from it. A full
    // support pixel gives 0xFF80FF80, and a full tip 0xFF8080FF.
    return argb(model, model - supports / 2, model - tips / 2, model - (supports - tips) / 2);
}

constexpr std::uint32_t compensated(std::uint8_t value, std::uint32_t levels)
{
    // Only the edges of a layer are neither black nor white.
    if (value == 0 || value == 255)
        return levels & grey(value);
    const auto channel = [=](int shift) { return scaleByLevel(value, levels >> shift & 255) << shift; };
    return channel(0) | channel(8) | channel(16) | channel(24);
}

// `colorAt` takes the index of a pixel in the layer images.
template <class ColorAt>
void paint(const Image8& layer, const LayerViewRect& rect, const PictureTarget& target, ColorAt colorAt)
{
    const auto [columns, rows] = rect.visibleSize.as<std::size_t>();
    for (std::size_t y = 0; y < rows; ++y) {
        const auto [left, top] = (rect.visibleOrigin - rect.origin).as<std::size_t>();
        // In a layer 100 pixels wide, a visible part that begins 10 to the right and 2 down starts
        // at index 210. The visible origin must not lie before the origin, or the unsigned offsets
        // wrap.
        const std::size_t first = (top + y) * layer.width() + left;
        const std::span row = target.pixels.subspan(y * target.pitch, columns);
        for (std::size_t x = 0; x < columns; ++x)
            row[x] = colorAt(first + x);
    }
}

} // namespace

void drawPreview(const Image8& model, const Image8* supports, const Image8* tips, const LayerViewRect& rect,
                 const PictureTarget& target)
{
    if (!supports && !tips)
        return drawProjectorView(model, {}, rect, target);

    // Tips are supports too, also when the picture of all supports is gone.
    const std::span all = (supports ? supports : tips)->pixels();
    const std::span m = model.pixels();
    if (tips)
        paint(model, rect, target, [=, t = tips->pixels()](std::size_t i) { return tinted(m[i], all[i], t[i]); });
    else
        paint(model, rect, target, [=](std::size_t i) { return tinted(m[i], all[i], 0); });
}

void drawProjectorView(const Image8& layer, const Compensation& compensation, const LayerViewRect& rect,
                       const PictureTarget& target)
{
    const std::span values = layer.pixels();
    const std::span levels = compensation.image;
    const std::uint32_t color = compensation.color;
    // An image takes precedence over the single colour, and plain white skips the scaling.
    if (!levels.empty())
        paint(layer, rect, target, [=](std::size_t i) { return compensated(values[i], levels[i]); });
    else if (color != 0xFFFFFFFF)
        paint(layer, rect, target, [=](std::size_t i) { return compensated(values[i], color); });
    else
        paint(layer, rect, target, [=](std::size_t i) { return grey(values[i]); });
}

} // namespace kelvane
