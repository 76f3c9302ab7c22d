// An 8-bit greyscale image: row after row, without padding.
#pragma once

#include "kvcore/utils/vector.h"

#include <kelvane/status.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvane {

class Image8 {
public:
    static constexpr std::int32_t kMaxSide = 32767;

    static constexpr bool isValidSize(Int2 size)
    {
        return size.x >= 1 && size.x <= kMaxSide && size.y >= 1 && size.y <= kMaxSide;
    }

    // Makes the image black at this size: kFalse when it had the size already, and kInvalidArg, changing nothing, for a
    // size that is not valid.
    Status create(Int2 size);

    Int2 size() const { return size_; }
    std::int32_t width() const { return size_.x; }
    std::int32_t height() const { return size_.y; }

    std::span<std::uint8_t> pixels() { return pixels_; }
    std::span<const std::uint8_t> pixels() const { return pixels_; }
    std::uint8_t* row(std::int32_t y) { return pixels_.data() + std::ptrdiff_t(y) * size_.x; }
    const std::uint8_t* row(std::int32_t y) const { return pixels_.data() + std::ptrdiff_t(y) * size_.x; }

    // Whether every pixel is 0.
    bool isEmpty() const;

    // Requires an image of the same size.
    Image8& operator^=(const Image8& other);

    friend bool operator==(const Image8&, const Image8&) = default;

private:
    Int2 size_;
    std::vector<std::uint8_t> pixels_;
};

} // namespace kelvane
