/*
 * Moves tip settings between the full parameter set and the compact record, and gives equal
 * records a shared index. Equality and the table's lookup use the same bit pattern as their key,
 * so they agree on which records are the same.
 */
#include "kvcore/supports/supportpoint.h"

#include <bit>

namespace kelvane {
namespace {

auto bitsOf(const sTipSettings& settings)
{
    // As integers the fields give the map a strict order even when one is NaN. A NaN matches the
    // same NaN, while 0.0f and -0.0f count as different.
    return std::bit_cast<std::array<std::uint32_t, 14>>(settings);
}

} // namespace

bool operator==(const sTipSettings& a, const sTipSettings& b)
{
    return bitsOf(a) == bitsOf(b);
}

sTipSettings tipSettingsOf(const SupportsParameters& p)
{
    return {p.headLength,      p.headFraction,    p.coneRatio,   p.coneLength, p.tipRadius,
            p.bodyRadius,      p.stemAngle,       p.bodyAngle,   p.joinHeight, p.stemProbeDistance,
            p.minJoinDistance, p.maxJoinDistance, p.footRadiusX, p.footRadiusZ};
}

SupportsParameters withTipSettings(SupportsParameters parameters, const sTipSettings& tip)
{
    parameters.headLength = tip.headLength;
    parameters.headFraction = tip.headFraction;
    parameters.coneRatio = tip.coneRatio;
    parameters.coneLength = tip.coneLength;
    parameters.tipRadius = tip.tipRadius;
    parameters.bodyRadius = tip.bodyRadius;
    parameters.stemAngle = tip.stemAngle;
    parameters.bodyAngle = tip.bodyAngle;
    parameters.joinHeight = tip.joinHeight;
    parameters.stemProbeDistance = tip.stemProbeDistance;
    parameters.minJoinDistance = tip.minJoinDistance;
    parameters.maxJoinDistance = tip.maxJoinDistance;
    parameters.footRadiusX = tip.footRadiusX;
    parameters.footRadiusY = tip.footRadiusX;
    parameters.footRadiusZ = tip.footRadiusZ;
    return parameters;
}

std::uint32_t TipSettingsTable::intern(const sTipSettings& settings)
{
    // The size before the push is the new record's index, so the first gets 0. A repeat inserts
    // nothing and returns the earlier index.
    const auto [entry, isNew] = indexOfBits_.try_emplace(bitsOf(settings), std::uint32_t(records_.size()));
    if (isNew)
        records_.push_back(settings);
    return entry->second;
}

} // namespace kelvane
