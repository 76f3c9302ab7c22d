#include "kvcore/slicing/layers/layersheader.h"

#include "kvcore/image/image8.h"
#include "kvcore/slicing/main/slicerimpl.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/numeric.h"

#include <utility>

namespace kelvane {
namespace {

// More than a metre of layers a micrometre thick.
constexpr std::int32_t kMaxLayerCount = 1 << 20;

// The volume that was sliced is the print area widened to whole blocks of the largest kind, so a larger image can only
// be a damaged header, which would have every picture cost a huge image.
bool hasSoundImages(const LayersHeader& header, Int2 area)
{
    const Int2 slack = Int2{Block3::kSize.x, Block3::kSize.y} * 3;
    const Int2 size = {header.width, header.height};
    return Image8::isValidSize(size) && header.width % 16 == 0 && size.x <= area.x + slack.x &&
           size.y <= area.y + slack.y;
}

bool hasSoundLayerCount(const LayersHeader& header)
{
    return header.layerCount >= 0 && header.layerCount <= kMaxLayerCount && header.layerCount % kLayersPerBatch == 0;
}

// Whether both ends of a layer image have coordinates in the print area that an int32 holds.
bool isPlaceable(std::int32_t areaSize, std::int32_t offset, std::int32_t imageSize)
{
    const std::int64_t origin = std::int64_t(areaSize / 2) - offset;
    return std::in_range<std::int32_t>(origin) && std::in_range<std::int32_t>(origin + imageSize);
}

} // namespace

LayersHeader describeLayers(const CSlicerImpl& slicer)
{
    const SlicerSettings& settings = slicer.settings;
    const Int3 size = slicer.getGridSize() / settings.mode.factors();
    const Int3 low = slicer.getMinCorner();
    const Int3 high = slicer.getMaxCorner();
    const Int3 offset = slicer.getOffset();
    return {.width = size.x,
            .height = size.y,
            .layerCount = size.z,
            .minX = low.x,
            .minY = low.y,
            .maxX = high.x,
            .maxY = high.y,
            .minZ = low.z,
            .maxZ = high.z,
            .densityX = settings.resolution.x,
            .densityY = settings.resolution.y,
            .densityZ = settings.resolution.z,
            .buildSizeX = slicer.buildSize().x,
            .buildSizeY = slicer.buildSize().y,
            .buildSizeZ = slicer.buildSize().z,
            .layerMicrons = settings.layerMicrons,
            .downsampleMode = settings.mode.value,
            .offsetX = offset.x,
            .offsetY = offset.y,
            .offsetZ = offset.z};
}

Int2 printArea(const LayersHeader& header)
{
    return {roundToEven(header.buildSizeX * header.densityX), roundToEven(header.buildSizeY * header.densityY)};
}

Status checkStoredHeader(const LayersHeader& header, Int2 projectorResolution)
{
    if (header.size != sizeof header)
        return KV_FAIL_AS("load", kInvalidArg);
    const Int2 area = printArea(header);
    if (area != projectorResolution)
        return kWrongResolution;
    if (!hasSoundImages(header, area) || !hasSoundLayerCount(header) ||
        !isPlaceable(area.x, header.offsetX, header.width) || !isPlaceable(area.y, header.offsetY, header.height))
        return KV_FAIL_AS("load", kInvalidArg);
    return kOk;
}

} // namespace kelvane
