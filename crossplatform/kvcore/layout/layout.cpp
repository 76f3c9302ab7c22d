/*
 * Tries a fixed set of places around the footprints of the other models and moves the item to one
 * that fits. autoTranslate builds a Layout for the one call, whose constructor turns the plate and
 * the others into rectangles seen from above, and then asks placeBesideSimilar before
 * placeTouching. Both propose minimum corners and let fitsAt decide. Candidates come only from
 * existing footprints, so without other models no place is found and the item stays where it is.
 */
#include "kvcore/layout/layout.h"

#include "kvcore/config/environment.h"
#include "kvcore/mesh/queries.h"
#include "kvcore/utils/log.h"

namespace kelvane {
namespace {

// Places that differ by less are equally good, and the later one wins.
constexpr double kTieTolerance = 1e-6;

} // namespace

Layout::Footprint Layout::Footprint::unitedWith(const Footprint& other) const
{
    return {{std::min(min.x, other.min.x), std::min(min.y, other.min.y)},
            {std::max(max.x, other.max.x), std::max(max.y, other.max.y)}};
}

Layout::Layout(std::span<const LayoutItem> others, const LayoutParameters& parameters) : parameters_(parameters)
{
    const Float3 half = environment().buildSize().as<float>() * 0.5f;
    // The plate grows by half the spacing just as the models do, so the gap counts between models
    // but not at the rim: with a spacing of 4, a plate reaching to 100 becomes 102, and a model
    // may still reach 100.
    plate_ = footprintOf({-half, half});
    for (const LayoutItem& other : others) {
        footprints_.push_back(footprintOf(transformedBounds(*other.mesh, other.transform)));
        // The union starts out inverted, so the first one yields the first footprint itself.
        occupied_ = occupied_.unitedWith(footprints_.back());
    }
}

Status Layout::autoTranslate(std::span<const LayoutItem> others, LayoutItem& item, const LayoutParameters& parameters)
{
    const Layout layout(others, parameters);
    const Footprint footprint = layout.footprintOf(transformedBounds(*item.mesh, item.transform));

    std::optional<Float2> place = layout.placeBesideSimilar(footprint.size());
    if (!place)
        place = layout.placeTouching(footprint.size());
    if (!place)
        logInfo("Layout::autoTranslate found no place to go");
    if (!place || *place == footprint.min)
        return kFalse;

    // Both corners include the same margin, which cancels out here. Multiplied on the right, the
    // translation acts after the item's own transform and is not turned or scaled by it.
    const Float2 offset = *place - footprint.min;
    item.transform = item.transform * Matrix::translation({offset.x, offset.y, 0});
    return kOk;
}

Layout::Footprint Layout::footprintOf(const Box& bounds) const
{
    const Float2 margin = Float2{parameters_.spacing, parameters_.spacing} * 0.5f;
    return {bounds.min.xy() - margin, bounds.max.xy() + margin};
}

bool Layout::fitsAt(const Footprint& candidate) const
{
    const auto isOnPlate = [&](int axis) {
        return candidate.min[axis] >= plate_.min[axis] && candidate.max[axis] <= plate_.max[axis];
    };
    const auto collides = [&](const Footprint& other) {
        const auto overlaps = [&](int axis) {
            // Footprints that merely touch leave the full spacing between their models. An overlap
            // up to the tolerance on either axis passes too.
            return other.min[axis] + parameters_.overlapTolerance < candidate.max[axis] &&
                   candidate.min[axis] + parameters_.overlapTolerance < other.max[axis];
        };
        return overlaps(0) && overlaps(1);
    };
    return isOnPlate(0) && isOnPlate(1) && std::none_of(footprints_.begin(), footprints_.end(), collides);
}

// Copies of one model form rows, long side against long side.
std::optional<Float2> Layout::placeBesideSimilar(Float2 size) const
{
    const auto isSimilar = [&](const Footprint& other) {
        const Float2 difference = other.size() - size;
        return std::max(std::abs(difference.x), std::abs(difference.y)) <= parameters_.similarSizeTolerance;
    };
    // Stepping along the shorter side brings the long sides together: a 40 by 10 footprint beside
    // a twin with its minimum corner at 0, 0 is tried at y = -10 and later at y = 10, with x
    // staying 0.
    const int narrowAxis = size.x > size.y ? 1 : 0;
    for (const int axis : {narrowAxis, 1 - narrowAxis}) {
        for (const bool after : {false, true}) {
            for (const Footprint& other : footprints_) {
                Float2 place = other.center() - size * 0.5f;
                place[axis] = after ? other.max[axis] : other.min[axis] - size[axis];
                if (isSimilar(other) && fitsAt({place, place + size}))
                    return place;
            }
        }
    }
    return std::nullopt;
}

// A place beats the best so far when it neither spreads the models further nor lies farther from their middle.
std::optional<Float2> Layout::placeTouching(Float2 size) const
{
    std::optional<Float2> best;
    float bestArea = FLT_MAX, bestDistance = FLT_MAX;
    const auto evaluateCandidate = [&](Float2 place) {
        const Footprint candidate = {place, place + size};
        const Float2 spread = occupied_.unitedWith(candidate).size();
        const float area = spread.x * spread.y;
        const float distance = lengthSquared(candidate.center() - occupied_.center());
        // Both measures must hold: against a best of area 400 and squared distance 25, a candidate
        // with 300 and 30 loses. fitsAt comes last because it may scan every footprint.
        if (area - kTieTolerance <= bestArea && distance - kTieTolerance <= bestDistance && fitsAt(candidate)) {
            best = place;
            bestArea = area;
            bestDistance = distance;
        }
    };

    for (const Footprint& other : footprints_) {
        const Float2 before = other.min - size, after = other.max;
        const Float2 flushLow = other.min, flushHigh = other.max - size;
        const Float2 places[] = {{before.x, flushHigh.y}, {before.x, flushLow.y},  {after.x, flushLow.y},
                                 {after.x, flushHigh.y},  {flushHigh.x, before.y}, {flushLow.x, before.y},
                                 {flushLow.x, after.y},   {flushHigh.x, after.y}};
        for (const Float2 place : places)
            evaluateCandidate(place);
    }
    return best;
}

} // namespace kelvane
