#include "kvcore/mesh/outofbounds.h"

#include "kvcore/utils/text.h"

namespace kelvane {
namespace {

constexpr double kMaxSize = 800;
constexpr float kMaxCoordinate = 500;

double fittingScale(const Box& bounds)
{
    // Halved, because the size of a box of floats need not be a float.
    const Float3 halfSize = bounds.max * 0.5f - bounds.min * 0.5f;
    const double size = 2.0 * std::max({halfSize.x, halfSize.y, halfSize.z});
    if (size <= kMaxSize)
        return 1;
    // The power of ten is found as a float, so that a size just above a power of ten times 800 is taken as that.
    const int power = ceilToInt(std::log10(float(size / kMaxSize)));
    double divisor = 1;
    for (int i = 0; i < power; ++i)
        divisor *= 10;
    return 1 / divisor;
}

bool liesWithinReach(const Box& bounds)
{
    const Float3 reach = max(-bounds.min, bounds.max);
    return std::max({reach.x, reach.y, reach.z}) <= kMaxCoordinate;
}

void warnOfFix(double scale, const Double3* translation)
{
    std::string fix;
    if (scale != 1)
        formatTo(fix, "scaling by %.16g", scale);
    if (translation) {
        fix += fix.empty() ? "translating by " : ", and translating by ";
        formatVec3d(fix, *translation);
    }
    logWarning("The mesh coordinates were out of bounds. Automatically fixed, %s", fix.c_str());
}

} // namespace

double fixOutOfBounds(TriangleMesh& mesh)
{
    const double scale = fittingScale(mesh.bounds);
    const Box scaled = {mesh.bounds.min * float(scale), mesh.bounds.max * float(scale)};
    const bool misplaced = !liesWithinReach(scaled);
    if (scale == 1 && !misplaced)
        return scale;

    const Double3 translation =
        misplaced ? Double3{} - (scaled.min * 0.5f + scaled.max * 0.5f).as<double>() : Double3{};
    for (VertexPositionNormal& vertex : mesh.vertices)
        vertex.position = (vertex.position.as<double>() * scale + translation).as<float>();
    computeMeshBounds(mesh);
    warnOfFix(scale, misplaced ? &translation : nullptr);
    return scale;
}

} // namespace kelvane
