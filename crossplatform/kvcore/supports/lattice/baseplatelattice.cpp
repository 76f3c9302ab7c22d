#include "kvcore/supports/lattice/baseplatelattice.h"

#include "kvcore/config/environment.h"
#include "kvcore/supports/lattice/footprint.h"
#include "kvcore/supports/lattice/latticemesh.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/supports/supportscontext.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

bool isUsable(const LatticeParameters& p)
{
    return isFinite(Float3{p.height, p.width, p.margin}) && std::isfinite(p.pitch) && p.pitch > 0;
}

// The first grid line at or beyond `edge`, or else the last one that is not beyond `limit`.
std::int32_t outermostLine(float edge, float limit, float pitch)
{
    // Far more lines than a mesh can hold, and still every one a float of its own.
    constexpr float kFarthest = 1 << 23;
    std::int32_t line = ceilToInt(std::clamp(std::min(edge, limit) / pitch, -kFarthest, kFarthest));
    while (line > -kFarthest && float(line) * pitch > limit)
        --line;
    return line;
}

LatticeGrid gridOver(const Rect& footprint, const LatticeParameters& p)
{
    LatticeGrid grid;
    for (int axis = 0; axis < 2; ++axis) {
        const float limit = float(environment().buildSize()[axis]) / 2 - p.margin;
        grid.first[axis] = -outermostLine(-footprint.min[axis], limit, p.pitch);
        grid.last[axis] = outermostLine(footprint.max[axis], limit, p.pitch);
    }
    return grid;
}

} // namespace

Status buildBasePlateLattice(SupportsContext& context, const LatticeParameters& parameters)
{
    if (!isUsable(parameters))
        return KV_FAIL(kInvalidArg);

    context.latticeMesh.reset();
    const std::optional<Rect> footprint = plateFootprint(context);
    if (!footprint) {
        logWarning("SupportsContext::buildBasePlateLattice(): unable to find the area");
        return kFalse;
    }

    auto lattice = std::make_shared<SupportMesh>(SupportKind::Lattice);
    KV_CHECK(buildLattice(*lattice, gridOver(*footprint, parameters), parameters));
    context.latticeMesh = std::move(lattice);
    context.recomputeBounds();
    return kOk;
}

} // namespace kelvane
