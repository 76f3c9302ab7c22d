/*
 * Sets up the state that the rest of the application reads: colours, projector and preview sizes,
 * and the mesh of the base platform. init() keeps the configured colours as defaults, and
 * updateColors() builds on them, so init() has to come first.
 */
#include "kvcore/api/theapp.h"

#include "kvcore/config/schemeparser.h"
#include "kvcore/mesh/gpubuffer.h"
#include "kvcore/mesh/load.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/numeric.h"

#include <pugixml.hpp>

namespace kelvane {
namespace {

constexpr Int2 kSmallestProjector = {1280, 720};
constexpr Int2 kLargestProjector = {7680, 4320};
constexpr Int2 kLargestPreview = {1920, 1080};

bool fitsWithin(Int2 size, Int2 frame)
{
    return size.x <= frame.x && size.y <= frame.y;
}

// Keeps the aspect ratio.
Int2 shrinkToFit(Int2 size, Int2 frame)
{
    if (fitsWithin(size, frame))
        return size;
    // Compares the aspect ratios without dividing. 2560 x 1600 is taller in shape than 1920 x
    // 1080, as 2560 * 1080 < 1600 * 1920, so the height decides and the result is 1728 x 1080.
    if (size.x * frame.y >= size.y * frame.x)
        return {frame.x, roundToEven(double(size.y) * frame.x / size.x)};
    return {roundToEven(double(size.x) * frame.y / size.y), frame.y};
}

} // namespace

Status TheApp::init(pugi::xml_node viewConfig, Int2 resolution, bool developerMode)
{
    environment_.developerMode = developerMode;
    loadColorScheme(defaultColors_, viewConfig.child("colorScheme"));
    environment_.colors = defaultColors_;

    // Both sides have to be in range: 1080 x 1920 is refused because its width is below 1280. The
    // colours and the developer mode are already set by then.
    if (!fitsWithin(kSmallestProjector, resolution) || !fitsWithin(resolution, kLargestProjector))
        return kInvalidArg;
    const Int2 preview = shrinkToFit(resolution, kLargestPreview);
    PrinterGeometry& geometry = environment_.geometry;
    geometry.projectorWidth = resolution.x;
    geometry.projectorHeight = resolution.y;
    // Rounds up to a multiple of 4, so a preview 1366 wide becomes 1368.
    geometry.previewWidth = alignUp(preview.x, 4);
    geometry.previewHeight = alignUp(preview.y, 4);
    return kOk;
}

void TheApp::updateColors(pugi::xml_node changes)
{
    // Starts from the defaults each time, so changes from an earlier call do not linger.
    environment_.colors = defaultColors_;
    loadColorScheme(environment_.colors, changes);
}

Status TheApp::loadBaseModel(iStreamForRead& stl)
{
    auto mesh = std::make_shared<TriangleMesh>(VisualKind::BasePlatform);
    LoadInfo info;
    KV_CHECK(load(*mesh, stl, MeshFormat::Stl, {.smooth = true, .repair = false, .gpuBuffer = false}, info));
    KV_CHECK(createGpuBuffer(*mesh));
    logInfo("Loaded base platform model, %i triangles", int(mesh->triangleCount()));
    // The GPU buffer is filled from the CPU copy and the log line counts its triangles, so the
    // copy goes last.
    mesh->releaseCpuCopy();
    // Replaced only once everything has succeeded, so a failed load leaves the earlier model in
    // place.
    baseMesh = std::move(mesh);
    return kOk;
}

} // namespace kelvane
