#include "kvcore/supports/file/loadpoints.h"

#include "kvcore/supports/file/pointsfile.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/rings/ringbuilder.h"
#include "kvcore/supports/supportscontext.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

bool suitsJob(const SupportPointsFile& file, const SupportsParameters& parameters)
{
    const auto usable = [&](const sTipSettings& tip) {
        return checkSupportsParameters(withTipSettings(parameters, tip)) == kOk;
    };
    return std::ranges::all_of(file.settings, usable) &&
           (file.rings.empty() || checkRingParameters(file.ringParameters) == kOk);
}

const ModelSliceInput* modelOfRing(const StoredRing& ring, std::span<const ModelSliceInput> models,
                                   std::span<const ModelIdPair> pairs)
{
    const auto storedId = std::uint8_t(ring.modelId);
    const auto pair = std::ranges::find(pairs, storedId, &ModelIdPair::oldId);
    const auto model =
        std::ranges::find(models, pair == pairs.end() ? storedId : pair->newId, &ModelSliceInput::modelId);
    return model == models.end() ? nullptr : &*model;
}

Status restoreRings(const SupportsContext& context, const SupportPointsFile& file, std::span<const ModelIdPair> pairs,
                    SupportMeshList& rings)
{
    for (const StoredRing& ring : file.rings) {
        if (const ModelSliceInput* model = modelOfRing(ring, context.models, pairs)) {
            rings.push_back(std::make_shared<SupportMesh>(SupportKind::Ring));
            KV_CHECK_AS("loadRingContours",
                        restoreRing(*rings.back(), ring.contour, context.settings, file.ringParameters, *model));
        }
    }
    return kOk;
}

// A new builder takes the old one's place only once it is complete.
Status growTrees(SupportsContext& context, const SupportPointsFile& file, std::span<const ModelIdPair> pairs,
                 bool keepExisting)
{
    if (keepExisting && context.builder)
        return rebuildFromStoredPoints(*context.builder, file, context.models, pairs);

    auto builder = std::make_unique<SupportsBuilder>(context.settings, context.containers);
    KV_PROPAGATE(rebuildFromStoredPoints(*builder, file, context.models, pairs));
    context.builder = std::move(builder);
    return kOk;
}

} // namespace

Status loadPoints(SupportsContext& context, iStreamForRead& stream, std::span<const ModelIdPair> pairs,
                  LoadPointsOptions options)
{
    const SupportsParameters& parameters = context.settings.parameters;
    SupportPointsFile file;
    KV_CHECK(readPointsFile(stream, file,
                            options.acceptOldVersions ? std::optional(tipSettingsOf(parameters)) : std::nullopt));
    if (!suitsJob(file, parameters))
        return KV_FAIL(kBadSupportPoints);

    SupportMeshList rings;
    KV_CHECK(restoreRings(context, file, pairs, rings));
    KV_CHECK(growTrees(context, file, pairs, options.keepExisting));

    if (options.keepExisting) {
        for (const auto& ring : rings)
            context.builder->removeSupportHeadsLowerThan(std::uint8_t(ring->contourTag), file.ringParameters.height);
    }
    if (!file.rings.empty())
        context.storeRingMeshes(std::move(rings), file.ringParameters, options.keepExisting);
    context.recomputeBounds();
    if (file.convertedFromVersion0)
        logInfo("Converted support format version 0 => 2");
    return kOk;
}

} // namespace kelvane
