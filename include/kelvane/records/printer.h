// The printer as the engine sees it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvane {

// The build volume is centred on the origin, so the plate lies at z = -buildSizeZ / 2.
struct PrinterGeometry {
    double buildSizeX = 48.0; // millimetres; set by iRenderView::SetWorkAreaSize
    double buildSizeY = 27.0;
    double buildSizeZ = 80.0;
    std::int32_t projectorWidth = 1920; // pixels; set by createApplication
    std::int32_t projectorHeight = 1080;
    std::int32_t previewWidth = 1920; // the projector's shape within 1920 x 1080, rounded up to multiples of 4
    std::int32_t previewHeight = 1080;
};
static_assert(sizeof(PrinterGeometry) == 40 && offsetof(PrinterGeometry, projectorWidth) == 24 &&
              offsetof(PrinterGeometry, previewWidth) == 32);

} // namespace kelvane
