// The three vertex formats, laid out as the GPU and the raw mesh format take them.
#pragma once

#include "kvcore/utils/numeric.h"
#include "kvcore/utils/vector.h"

namespace kelvane {

// Ten bits for each of x, y and z, from the lowest bits up: round(component x 511) + 511.
using PackedNormal = std::uint32_t;

inline constexpr PackedNormal kZeroNormal = 0x1FF7FDFF;

// Requires components from -1 to 1.
inline PackedNormal packNormal(Float3 unit)
{
    const auto field = [](float component) { return PackedNormal(roundToEven(component * 511.0f) + 511); };
    return field(unit.x) | field(unit.y) << 10 | field(unit.z) << 20;
}

constexpr Float3 unpackNormal(PackedNormal normal)
{
    const auto component = [](PackedNormal field) { return float(int(field & 1023) - 511) / 511.0f; };
    return {component(normal), component(normal >> 10), component(normal >> 20)};
}

// Takes a vector of any length; one without a direction gives the zero normal.
inline PackedNormal packDirection(Float3 direction)
{
    const Double3 wide = direction.as<double>();
    const double size = length(wide);
    return size > 0 && std::isfinite(size) ? packNormal((wide * (1 / size)).as<float>()) : kZeroNormal;
}

// Its length is twice the triangle's area.
constexpr Float3 faceNormal(Float3 a, Float3 b, Float3 c)
{
    return cross(b - a, c - a);
}

enum class VertexType : std::uint8_t { PositionNormal = 1, PositionTexcoord = 2, PositionColor = 3 };

struct VertexPositionNormal {
    static constexpr VertexType kType = VertexType::PositionNormal;

    Float3 position;
    PackedNormal normal = kZeroNormal;

    friend bool operator==(const VertexPositionNormal&, const VertexPositionNormal&) = default;
};

struct VertexPositionTexcoord {
    static constexpr VertexType kType = VertexType::PositionTexcoord;

    Float3 position;
    Float2 texcoord;
};

struct VertexPositionColor {
    static constexpr VertexType kType = VertexType::PositionColor;

    Float3 position;
    std::uint32_t color = 0;
};

static_assert(sizeof(VertexPositionNormal) == 16 && sizeof(VertexPositionTexcoord) == 20 &&
              sizeof(VertexPositionColor) == 16);

} // namespace kelvane
