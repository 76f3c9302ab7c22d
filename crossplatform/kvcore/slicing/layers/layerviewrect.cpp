/*
 * Intersects the layer image's rectangle with the plate's, both in print area pixels.
 */
#include "kvcore/slicing/layers/layerviewrect.h"

#include "kvcore/slicing/layers/layersheader.h"

namespace kelvane {

LayerViewRect computeLayerViewRect(const LayersHeader& header)
{
    const Int2 area = printArea(header);
    // On an area 100 wide, offset 60 and width 80 put the origin at -10 and show 0 to 70.
    const Int2 origin = area / 2 - Int2{header.offsetX, header.offsetY};
    const Int2 begin = max(origin, Int2{});
    const Int2 end = min(origin + Int2{header.width, header.height}, area);
    if (begin.x >= end.x || begin.y >= end.y)
        return {area, origin};
    return {area, origin, begin, end - begin};
}

} // namespace kelvane
