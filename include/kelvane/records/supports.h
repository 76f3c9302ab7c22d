// The records with which the host steers the supports. Lengths are millimetres, angles degrees. The engine copies
// them during the call; a value that is not finite, or a size that no solid can have, is refused with E_INVALIDARG.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvane {

#pragma pack(push, 4)
struct SupportsParameters {
    std::uint32_t size = sizeof(SupportsParameters);

    // The voxel grid of the job, fixed by the search for unsupported areas. All four must be positive.
    double voxelsPerMmX;
    double voxelsPerMmY;
    double layersPerMm;
    double layersPerVoxel; // a millimetre of height has layersPerMm / layersPerVoxel voxels
    // The projector's calibration: 3 x 3 points (x, y), row by row, as fractions of the build area.
    float calibrationGrid[9][2];

    // Where supports are needed.
    float overhangReach;    // how far a layer may stand out over the one below without a support
    float areaSpacing;      // between the points placed over an unsupported area
    float minPointDistance; // an automatic point closer than this to another is left out; 0 or less keeps all

    // The shape of a support, from its head down.
    float headLength;  // the radius of the ball that touches the model
    float reserved0;   // carried along, never read
    float coneRatio;   // the neck's radius as a share of the head's; above 0.99 the tip is one plain cone
    float coneLength;  // of the neck
    float tipRadius;   // where the tip meets the body
    float bodyRadius;  // also the height above the plate at which a body ends in its foot
    float footRadiusX; // the foot is half an ellipsoid
    float footRadiusY;
    float footRadiusZ;
    float stubLength;   // the radius of a pillar, which a manual support becomes where no tree fits
    float headFraction; // how deep the head lies in the model: its centre is (1 - headFraction) x headLength away

    // How supports find their way down.
    float stemProbeDistance; // the length of the stem, which leads from the head away from the model
    float minJoinDistance;   // a head joins a standing support between these two distances,
    float maxJoinDistance;   // and never unless the second is the greater
    float routeStep;         // the longest straight step of a body
    float clearanceRadius;   // kept free round stems, bodies and feet
    float maxLinkLength;     // how far a body reaches out to merge into another
    float maxStubDrop;       // the longest pillar
    float minPointHeight;    // automatic points lower than this above the plate get no support
    float joinHeight;        // nothing joins below this height above the plate
    float stemAngle;         // how far a stem may lean from straight down
    float bodyAngle;         // how far a body may lean from straight down
    float manualAngle;       // how far from straight down a surface may face and still take a manual support

    float meshDetail; // about the length of a triangle's side in the meshes that show the supports
};
#pragma pack(pop)
static_assert(sizeof(SupportsParameters) == 216 && offsetof(SupportsParameters, voxelsPerMmX) == 4 &&
              offsetof(SupportsParameters, calibrationGrid) == 36 &&
              offsetof(SupportsParameters, overhangReach) == 108 && offsetof(SupportsParameters, reserved0) == 124 &&
              offsetof(SupportsParameters, headFraction) == 160 && offsetof(SupportsParameters, stemAngle) == 200);

// A skirt that carries the lower rim of a model. The support-points file stores this record as it is.
struct RingSupportParameters {
    std::uint32_t size = sizeof(RingSupportParameters);
    float height;                  // rings carry surface lower than this above the plate, and replace the trees there
    float overhangAngle;           // surface overhangs when it faces less than this from straight down
    float lift;                    // how far the wall's top rises above the contour, into the model
    float flareWidth;              // how far the wall's foot reaches out beyond its top
    float simplificationTolerance; // how far the contour may be straightened, in voxels
    float stepHeight;              // of one step of the wall; positive
    float wallSegmentLength;       // the longest piece of wall before it is divided; positive
    float flareExponent;           // the curve of the flare
};
static_assert(sizeof(RingSupportParameters) == 36 && offsetof(RingSupportParameters, simplificationTolerance) == 20);

// A low grid of walls on the build plate, under everything that touches it.
struct LatticeParameters {
    float height; // of the walls
    float pitch;  // between neighbouring walls; positive
    float width;  // of a wall
    float margin; // kept from the edge of the build area
};
static_assert(sizeof(LatticeParameters) == 16);

// A run of layers that hold support tips, counted from the build plate.
struct TipLayerRange {
    std::int32_t firstLayer;
    std::int32_t layerCount;
};
static_assert(sizeof(TipLayerRange) == sizeof(std::uint64_t));

} // namespace kelvane
