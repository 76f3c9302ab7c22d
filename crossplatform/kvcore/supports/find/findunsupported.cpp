#include "kvcore/supports/find/findunsupported.h"

#include "kvcore/slicing/blockstorage/blocksvisitor.h"
#include "kvcore/supports/find/morphology.h"
#include "kvcore/supports/settings.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/parallel.h"

#include <optional>

namespace kelvane {
namespace {

using AreaList = std::vector<UnsupportedArea>;

// A run reads one layer more than it examines, the one below its first.
constexpr std::int32_t kLayersPerRun = 16;

// Copies what the block walk meets into a raster.
struct LayerPainter {
    BitArray2& mask;
    Int2 origin;

    Status fullBlock(int x, int y, int width, int height)
    {
        for (int row = 0; row < height; row += kTileSize)
            std::fill_n(&wordAt(x, y + row), width / kTileSize, ~TileWord(0));
        return kOk;
    }

    void mixedBlock1(int x, int y, int z, const Block1& block)
    {
        wordAt(x, y) = block.planes[Block1::positionOf({x, y, z}).z];
    }

    TileWord& wordAt(int x, int y) { return mask.word((Int2{x, y} - origin) / kTileSize); }
};

UnsupportedArea makeArea(std::int32_t layer, std::span<const TilePixels> region)
{
    Int2 first = region.front().tile, last = first;
    for (const TilePixels& part : region) {
        first = min(first, part.tile);
        last = max(last, part.tile);
    }

    const Int2 origin = first * kTileSize, end = (last + Int2{1, 1}) * kTileSize;
    UnsupportedArea area{origin.x, origin.y, end.x, end.y, layer};
    area.mask.init(end.x - origin.x, end.y - origin.y);
    for (const TilePixels& part : region)
        area.mask.word(part.tile - first) |= part.pixels;
    return area;
}

// One thread's rasters, and the examination of layers with them.
class LayerScanner {
public:
    LayerScanner(const ContainersSet& volume, const DiskKernel& reach) : visitor_(volume), reach_(reach)
    {
        const Int3 size = volume.box().size();
        for (BitArray2* raster : {&layer_, &below_, &unsupported_, &band_})
            raster->init(size.x, size.y);
    }

    Status scanLayers(std::int32_t fromZ, std::int32_t toZ, std::int32_t plateZ, AreaList& areas)
    {
        KV_PROPAGATE(readLayer(fromZ - 1));
        for (std::int32_t z = fromZ; z < toZ; ++z) {
            std::swap(layer_, below_);
            KV_PROPAGATE(readLayer(z));
            if (!overhangs())
                continue;
            markBeyondReach();
            markDetached();
            extractAreas(z - plateZ, areas);
        }
        return kOk;
    }

private:
    Status readLayer(std::int32_t z)
    {
        layer_.clear();
        if (z < visitor_.origin().z || z >= visitor_.end().z)
            return kOk;
        return visitor_.enumBlocksInLayer(z, LayerPainter{layer_, visitor_.origin().xy()});
    }

    bool overhangs() const
    {
        return !std::ranges::equal(layer_.words(), below_.words(),
                                   [](TileWord pixels, TileWord below) { return (pixels & ~below) == 0; });
    }

    void markBeyondReach()
    {
        dilateByDisk(unsupported_, below_, reach_);
        std::ranges::transform(layer_.words(), unsupported_.words(), unsupported_.words().begin(),
                               [](TileWord pixels, TileWord reached) { return pixels & ~reached; });
    }

    // An island next to a wall is within reach of the wall's lower layer, and still hangs in the air. The band is the
    // overhang within reach and the pixels around it; what is joined inside it to a standing pixel is held.
    void markDetached()
    {
        band_.clear();
        layer_.forEachTile([&](Int2 tile, TileWord pixels) {
            if (const TileWord overhang = pixels & ~below_.word(tile) & ~unsupported_.word(tile))
                orDilatedTile(band_, tile, overhang);
        });
        std::ranges::transform(band_.words(), layer_.words(), band_.words().begin(), std::bit_and());

        band_.forEachTile([&](Int2 tile, TileWord pixels) {
            if (const TileWord standing = pixels & below_.word(tile))
                fill_.fillFrom(band_, {tile, standing});
        });
        std::ranges::transform(unsupported_.words(), band_.words(), unsupported_.words().begin(), std::bit_or());
    }

    void extractAreas(std::int32_t layer, AreaList& areas)
    {
        unsupported_.forEachTile([&](Int2 tile, TileWord pixels) {
            for (; pixels != 0; pixels = unsupported_.word(tile))
                areas.push_back(makeArea(layer, fill_.fillFrom(unsupported_, {tile, pixels & -pixels})));
        });
    }

    CBlocksVisitor visitor_;
    const DiskKernel& reach_;
    BitArray2 layer_, below_, unsupported_, band_;
    RegionFill fill_;
};

Status scanLayers(const ContainersSet& volume, const SupportsSettings& settings, AreaList& areas,
                  ProgressRange progress)
{
    // An underside halfway between two layers is rasterised into both, while the slicer's corner may name the upper.
    const std::int32_t originZ = volume.box().origin.z;
    const std::int32_t fromZ = std::max(settings.slicerMin.z + originZ - 1, settings.plateZ + 1);
    const std::int32_t toZ = std::min(settings.slicerMax.z + originZ, volume.box().end.z);
    if (fromZ >= toZ)
        return kOk;

    struct Run {
        Status status = kOk;
        AreaList areas;
    };
    std::vector<Run> runs(ceilDiv(toZ - fromZ, kLayersPerRun));
    std::vector<std::optional<LayerScanner>> scanners(maxThreads());
    const DiskKernel reach(float(settings.parameters.overhangReach * settings.parameters.voxelsPerMmX));

    parallelFor(runs.size(), [&](std::size_t index, int worker) {
        if (!scanners[worker])
            scanners[worker].emplace(volume, reach);
        const std::int32_t z = fromZ + std::int32_t(index) * kLayersPerRun;
        Run& run = runs[index];
        run.status = scanners[worker]->scanLayers(z, std::min(z + kLayersPerRun, toZ), settings.plateZ, run.areas);
        if (worker == 0)
            reportProgress(progress, double(index) / double(runs.size()));
    });

    for (Run& run : runs) {
        KV_PROPAGATE(run.status);
        std::ranges::move(run.areas, std::back_inserter(areas));
    }
    reportProgress(progress, 1);
    return kOk;
}

} // namespace

Status FindUnsupported::find(const ContainersSet& containers, const SupportsSettings& settings,
                             std::vector<UnsupportedArea>& areas, ProgressRange progress)
try {
    AreaList found;
    KV_CHECK(scanLayers(containers, settings, found, progress));
    areas = std::move(found);
    return areas.empty() ? kFalse : kOk;
}
KV_GUARD

} // namespace kelvane
