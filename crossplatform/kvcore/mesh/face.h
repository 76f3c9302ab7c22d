// A triangle as the numbers of its three corners.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace kelvane {

using Face = std::array<std::uint32_t, 3>;

constexpr bool isDegenerate(const Face& face)
{
    return face[0] == face[1] || face[1] == face[2] || face[2] == face[0];
}

// The same for every order of the same corners.
constexpr Face sortedCorners(const Face& face)
{
    const std::uint32_t low = std::min(std::min(face[0], face[1]), face[2]);
    const std::uint32_t high = std::max(std::max(face[0], face[1]), face[2]);
    return {low, face[0] ^ face[1] ^ face[2] ^ low ^ high, high};
}

} // namespace kelvane
