/*
 * Sets an image to black, tests it for black and XORs it with another; the last two take sixteen
 * pixels at a time and finish the rest singly.
 */
#include "kvcore/image/image8.h"

#include "kvcore/image/pixelruns.h"

#include <algorithm>

namespace kelvane {

Status Image8::create(Int2 size)
{
    if (!isValidSize(size))
        return kInvalidArg;
    // Compared before size_ is overwritten below.
    const bool resized = size != size_;
    pixels_.assign(std::size_t(size.x) * size.y, 0);
    size_ = size;
    return resized ? kOk : kFalse;
}

bool Image8::isEmpty() const
{
    const std::uint8_t* pixel = pixels_.data();
    const std::uint8_t* const end = pixel + pixels_.size();
    for (; end - pixel >= kRunLength; pixel += kRunLength)
        if (!isAll(loadRun(pixel), 0))
            return false;
    // Fewer than sixteen pixels are left; an image never created has none and counts as empty.
    return std::all_of(pixel, end, [](std::uint8_t value) { return value == 0; });
}

Image8& Image8::operator^=(const Image8& other)
{
    std::uint8_t* pixel = pixels_.data();
    const std::uint8_t* const end = pixel + pixels_.size();
    const std::uint8_t* mask = other.pixels_.data();
    // Of 20 pixels, 16 go here and 4 in the loop below.
    for (; end - pixel >= kRunLength; pixel += kRunLength, mask += kRunLength)
        storeRun(pixel, _mm_xor_si128(loadRun(pixel), loadRun(mask)));
    while (pixel != end)
        *pixel++ ^= *mask++;
    return *this;
}

} // namespace kelvane
