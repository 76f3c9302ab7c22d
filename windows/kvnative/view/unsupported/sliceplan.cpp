/*
 * Splits the area list into runs of equal layer in one pass, gives each run within range the next
 * slice while the capacity lasts, and gathers the layers out of range for a single warning. The
 * slices are spans into the caller's areas, which must outlive the plan.
 */
#include "kvnative/view/unsupported/sliceplan.h"

#include "kvcore/utils/text.h"

#include <set>

namespace kelvane::win {
namespace {

void warnOutOfRange(const std::set<std::int32_t>& layers, std::int32_t lastLayer)
{
    std::string list;
    for (const std::int32_t layer : layers)
        formatTo(list, "%s%i", list.empty() ? "" : ", ", layer);
    logWarning("Some unsupported layers were out of range. Range: [ 0 - %i ], layers { %s }", lastLayer, list.c_str());
}

} // namespace

SlicePlan planSlices(std::span<const UnsupportedArea> areas, std::int32_t lastLayer, std::size_t capacity)
{
    SlicePlan plan;
    plan.sliceOfLayer.assign(std::size_t(lastLayer) + 1, SlicePlan::kNoSlice);
    // A set, so that a layer split over several runs is named once.
    std::set<std::int32_t> outOfRange;

    for (auto first = areas.begin(); first != areas.end();) {
        const std::int32_t layer = first->layer;
        const auto end = std::find_if(first, areas.end(), [=](const auto& area) { return area.layer != layer; });
        if (layer < 0 || layer > lastLayer) {
            outOfRange.insert(layer);
        } else if (plan.slices.size() < capacity) {
            // Areas of layers 4, 4, 7, 4 make three runs with slices 0, 1 and 2, and layer 4 ends
            // up pointing to 2.
            plan.sliceOfLayer[std::size_t(layer)] = float(plan.slices.size());
            plan.slices.emplace_back(first, end);
        } else {
            // A layer's newest areas are the ones it shows, and these have no slice.
            plan.sliceOfLayer[std::size_t(layer)] = SlicePlan::kNoSlice;
        }
        first = end;
    }

    if (!outOfRange.empty())
        warnOutOfRange(outOfRange, lastLayer);
    return plan;
}

} // namespace kelvane::win
