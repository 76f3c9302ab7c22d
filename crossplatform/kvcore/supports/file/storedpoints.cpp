/*
 * Looks up each stored anchor's present model in a table by stored id, moves the anchor through
 * that model's transform and has the builder grow it. The builder carries its parameters from one
 * point to the next.
 */
#include "kvcore/supports/file/storedpoints.h"

#include "kvcore/supports/struct/supportsbuilder.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

using ModelsByStoredId = std::array<const ModelSliceInput*, 256>;

// Wherever two claim the same place, the later one wins.
ModelsByStoredId mapModels(std::span<const ModelSliceInput> models, std::span<const ModelIdPair> pairs)
{
    ModelsByStoredId mapped{};
    for (const ModelSliceInput& model : models) {
        // Searching backwards lets the last pair with this new id count. One stored id feeds a
        // single model: with pairs 1 to 2 and 1 to 3, slot 1 keeps whichever of models 2 and 3
        // comes later in the list.
        const auto pair = std::ranges::find(pairs.rbegin(), pairs.rend(), model.modelId, &ModelIdPair::newId);
        if (pairs.empty())
            mapped[model.modelId] = &model;
        else if (pair != pairs.rend())
            mapped[pair->oldId] = &model;
    }
    return mapped;
}

Status placeStoredPoint(SupportsBuilder& builder, const ModelSliceInput& model, ModelAnchor anchor,
                        const sTipSettings& tip)
{
    if (tip != tipSettingsOf(builder.parameters()))
        KV_CHECK(builder.adoptParameters(withTipSettings(builder.parameters(), tip)));

    // The anchor is a copy, so the stored point keeps its old id while the support belongs to the
    // present model.
    anchor.modelId = model.modelId;
    const Float3 position = transformPoint(anchor.localPosition, model.transform);
    // The model's transform leads into the voxels' frame, which is the scene turned half a turn.
    const Float3 direction = normalize(transformDirection(anchor.localDirection, model.transform * kHalfTurn));
    return builder.buildSupport({builder.supportVoxelFromMm(position), builder.supportDirection(direction), anchor})
               ? kOk
               : kFalse;
}

} // namespace

Status rebuildFromStoredPoints(SupportsBuilder& builder, const StoredSupportPoints& stored,
                               std::span<const ModelSliceInput> models, std::span<const ModelIdPair> pairs)
{
    const ModelsByStoredId modelOf = mapModels(models, pairs);
    for (const auto& [anchor, settingsIndex] : stored.points) {
        // An empty slot means that no present model takes this id.
        if (const ModelSliceInput* model = modelOf[std::uint8_t(anchor.modelId)])
            KV_CHECK(placeStoredPoint(builder, *model, anchor, stored.settings[settingsIndex]));
    }
    return kOk;
}

} // namespace kelvane
