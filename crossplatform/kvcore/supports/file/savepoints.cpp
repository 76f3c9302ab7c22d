#include "kvcore/supports/file/savepoints.h"

#include "kvcore/supports/file/pointsfile.h"
#include "kvcore/supports/mapping/findsupportmesh.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/supportscontext.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

constexpr std::int32_t kUntiedRing = -1;
constexpr std::int32_t kUnsavableRing = -2;

void tieToModel(SupportMesh& ring, std::span<const MappingRecord> mapped)
{
    const std::optional<std::uint8_t> modelId = FindSupportMesh::commonModel(mapped);
    ring.contourTag = modelId ? *modelId : kUnsavableRing;
    ring.ringContour.resize(modelId ? mapped.size() : 0);
    for (std::size_t i = 0; i < ring.ringContour.size(); ++i)
        ring.ringContour[i] = {mapped[i].localPosition, packDirection(mapped[i].localDirection)};
}

// The contour of a new ring is in the scene's coordinates. All are mapped together, so each model is searched once.
void tieNewRings(SupportsContext& context)
{
    std::vector<SupportMesh*> rings;
    std::vector<MappingRecord> records;
    for (const auto& ring : context.ringMeshes) {
        if (ring->contourTag != kUntiedRing)
            continue;
        rings.push_back(ring.get());
        for (const VertexPositionNormal& point : ring->ringContour)
            records.push_back({.position = point.position, .direction = unpackNormal(point.normal)});
    }
    if (rings.empty())
        return;

    for (const ModelSliceInput& model : context.models)
        FindSupportMesh::searchMesh(records, model, true);

    std::span<const MappingRecord> rest = records;
    for (SupportMesh* ring : rings) {
        const auto mapped = rest.first(ring->ringContour.size());
        rest = rest.subspan(mapped.size());
        tieToModel(*ring, mapped);
    }
}

SupportPointsFile collect(SupportsContext& context)
{
    tieNewRings(context);

    SupportPointsFile file{context.builder ? context.builder->graph().collectForSaving() : StoredSupportPoints{},
                           context.ringParameters};
    for (const auto& ring : context.ringMeshes) {
        if (ring->contourTag >= 0)
            file.rings.push_back({std::uint32_t(ring->contourTag), ring->ringContour});
    }
    return file;
}

Status savePointsImpl(iStreamForWrite& stream, const SupportPointsFile& file)
{
    const Status written = writePointsFile(stream, file);
    KV_CHECK(written);
    return written;
}

} // namespace

Status savePoints(SupportsContext& context, iStreamForWrite& stream, std::uint8_t leftOutModelId)
{
    SupportPointsFile file = collect(context);
    if (leftOutModelId != ModelAnchor::kNoModel)
        file.removeModel(leftOutModelId);
    return savePointsImpl(stream, file);
}

Status saveManualPoints(SupportsContext& context, iStreamForWrite& stream, std::span<const std::uint8_t> modelIds)
{
    SupportPointsFile file = collect(context);
    std::erase_if(file.points, [=](const sStoredSupportPoint& point) {
        return point.anchor.kind == PointKind::Automatic && std::ranges::count(modelIds, point.anchor.modelId) == 0;
    });
    return savePointsImpl(stream, file);
}

} // namespace kelvane
