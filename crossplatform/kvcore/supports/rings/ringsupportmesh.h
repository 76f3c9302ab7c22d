// The closed solid of one ring support, in voxels: a cap that fills the contour, a wall that steps down from it and
// flares outward, and a flat bottom on the plate. An object builds one ring; after a failure it is of no use.
#pragma once

#include "kvcore/mesh/vertex.h"
#include "kvcore/supports/rings/polygon.h"
#include "kvcore/supports/settings.h"

namespace kelvane {

class RingSupportMesh {
public:
    // The contour may run either way round. kFail when, seen from above, it crosses itself or encloses nothing;
    // kInvalidArg for a ring far larger or finer than any printer's. Requires parameters that passed their check.
    Status build(std::vector<Float3> contour, const SupportsSettings& settings,
                 const RingSupportParameters& parameters);

    std::vector<VertexPositionNormal> vertices; // without normals
    std::vector<std::uint32_t> indices;

private:
    Status tesselateContour(std::span<const Float3> contour, float lift);
    Status addWall(const SupportsSettings& settings, const RingSupportParameters& parameters);
    Status addWallStep(float offset, float z, float maxSegment);
    void addBand(std::span<const std::uint32_t> fanCounts, std::uint32_t lowerStart);
    Status tesselateBottomPolygon(float z);

    // The lowest loop of the wall so far, and where its vertices begin.
    Polygon2 outline_;
    std::uint32_t ringStart_ = 0;
};

} // namespace kelvane
