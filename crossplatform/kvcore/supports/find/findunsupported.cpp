#include "kvcore/supports/find/findunsupported.h"

#include "kvcore/slicing/blockstorage/blocksvisitor.h"
#include "kvcore/supports/find/morphology.h"
#include "kvcore/supports/settings.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/parallel.h"

#include <array>
#include <optional>

namespace kelvane {
namespace {

using AreaList = std::vector<UnsupportedArea>;

// A leaf holds eight layers of its tile as eight words, so one walk of the volume reads eight layers.
constexpr std::int32_t kBatchLayers = Block1::kSize.z;

constexpr std::int32_t batchOf(std::int32_t z)
{
    return alignDown(z, kBatchLayers);
}

// Copies what the block walk meets into the eight layers of a batch.
struct BatchPainter {
    std::span<BitArray2, kBatchLayers> layers;
    Int2 origin;

    Status fullBlock(int x, int y, int width, int height)
    {
        for (BitArray2& layer : layers)
            for (int row = 0; row < height; row += kTileSize)
                std::fill_n(&layer.word(tileOf(x, y + row)), width / kTileSize, ~TileWord(0));
        return kOk;
    }

    void mixedBlock1(int x, int y, int, const Block1& block)
    {
        for (int k = 0; k < kBatchLayers; ++k)
            layers[k].word(tileOf(x, y)) = block.planes[k];
    }

    Int2 tileOf(int x, int y) const { return (Int2{x, y} - origin) / kTileSize; }
};

// The eight layers of one batch, and the layer below its first.
class LayerBatch {
public:
    explicit LayerBatch(const ContainersSet& volume) : visitor_(volume)
    {
        const Int3 size = volume.box().size();
        below_.init(size.x, size.y);
        for (BitArray2& layer : layers_)
            layer.init(size.x, size.y);
    }

    // A block missing from a damaged volume ends the walk, which tells of it; the layers keep what was read before.
    void read(std::int32_t first)
    {
        first_ = first;
        for (BitArray2& layer : layers_)
            layer.clear();
        if (first >= visitor_.origin().z && first < visitor_.end().z)
            static_cast<void>(visitor_.enumBlocksInLayer(first, BatchPainter{layers_, visitor_.origin().xy()}));
    }

    // The batch above `lower`, whose last layer is the one below this batch's first.
    void readAbove(const LayerBatch& lower)
    {
        std::ranges::copy(lower.layers_.back().words(), below_.words().begin());
        read(lower.first_ + kBatchLayers);
    }

    std::int32_t first() const { return first_; }
    const BitArray2& layer(std::int32_t z) const { return layers_[std::size_t(z - first_)]; }
    const BitArray2& below(std::int32_t z) const { return z == first_ ? below_ : layer(z - 1); }

private:
    CBlocksVisitor visitor_;
    std::array<BitArray2, kBatchLayers> layers_;
    BitArray2 below_;
    std::int32_t first_ = 0;
};

// Batches travel to the workers a few at a time, since waking them costs more on some systems than examining a batch.
// While one group is examined, the next is read into the other, batch after batch on one worker, so that a damaged
// volume is told of in layer order.
constexpr std::size_t kBatchesPerGroup = 4;

class BatchGroups {
public:
    // Reads the first group: it starts with the batch that holds `fromZ`, with the true layer below that.
    BatchGroups(const ContainersSet& volume, std::int32_t fromZ, std::int32_t toZ) : lastFirst_(batchOf(toZ - 1))
    {
        for (std::vector<LayerBatch>& group : groups_) {
            group.reserve(kBatchesPerGroup);
            while (group.size() < kBatchesPerGroup)
                group.emplace_back(volume);
        }
        LayerBatch& first = groups_[0].front();
        if (fromZ == batchOf(fromZ)) {
            LayerBatch& lower = groups_[1].front();
            lower.read(fromZ - kBatchLayers);
            first.readAbove(lower);
        } else {
            first.read(batchOf(fromZ));
        }
        counts_[0] = 1 + fill(groups_[0], 1, first);
    }

    std::span<const LayerBatch> current() const { return std::span(groups_[current_]).first(counts_[current_]); }
    bool hasNext() const { return current().back().first() < lastFirst_; }

    // Leaves the current group as it is.
    void readNext()
    {
        const std::size_t next = 1 - current_;
        counts_[next] = fill(groups_[next], 0, current().back());
    }

    void advance() { current_ = 1 - current_; }

private:
    // Reads the batches above `lower` into the group from `start` on, as far as the group and the range reach.
    std::size_t fill(std::vector<LayerBatch>& group, std::size_t start, const LayerBatch& lower) const
    {
        const LayerBatch* below = &lower;
        std::size_t count = 0;
        for (std::size_t k = start; k < group.size() && below->first() < lastFirst_; ++k, ++count) {
            group[k].readAbove(*below);
            below = &group[k];
        }
        return count;
    }

    const std::int32_t lastFirst_;
    std::array<std::vector<LayerBatch>, 2> groups_;
    std::array<std::size_t, 2> counts_{};
    std::size_t current_ = 0;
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

// The rasters with which one worker examines a layer against the one below.
class LayerExaminer {
public:
    LayerExaminer(Int2 size, const DiskKernel& reach) : reach_(reach)
    {
        for (BitArray2* raster : {&unsupported_, &band_})
            raster->init(size.x, size.y);
    }

    // Whether the layer has pixels that the layer below does not hold; they are left for extractAreas.
    bool findLayerUnsupported(const BitArray2& layer, const BitArray2& below)
    {
        if (!overhangs(layer, below))
            return false;
        markBeyondReach(layer, below);
        markDetached(layer, below);
        return true;
    }

    void extractAreas(std::int32_t layer, AreaList& areas)
    {
        unsupported_.forEachTile([&](Int2 tile, TileWord pixels) {
            for (; pixels != 0; pixels = unsupported_.word(tile))
                areas.push_back(makeArea(layer, fill_.fillFrom(unsupported_, {tile, pixels & -pixels})));
        });
    }

private:
    static bool overhangs(const BitArray2& layer, const BitArray2& below)
    {
        return !std::ranges::equal(layer.words(), below.words(),
                                   [](TileWord pixels, TileWord under) { return (pixels & ~under) == 0; });
    }

    void markBeyondReach(const BitArray2& layer, const BitArray2& below)
    {
        dilateByDisk(unsupported_, below, reach_);
        std::ranges::transform(layer.words(), unsupported_.words(), unsupported_.words().begin(),
                               [](TileWord pixels, TileWord reached) { return pixels & ~reached; });
    }

    // An island next to a wall is within reach of the wall's lower layer, and still hangs in the air. The band is the
    // overhang within reach and the pixels around it; what is joined inside it to a standing pixel is held.
    void markDetached(const BitArray2& layer, const BitArray2& below)
    {
        band_.clear();
        layer.forEachTile([&](Int2 tile, TileWord pixels) {
            if (const TileWord overhang = pixels & ~below.word(tile) & ~unsupported_.word(tile))
                orDilatedTile(band_, tile, overhang);
        });
        std::ranges::transform(band_.words(), layer.words(), band_.words().begin(), std::bit_and());

        band_.forEachTile([&](Int2 tile, TileWord pixels) {
            if (const TileWord standing = pixels & below.word(tile))
                fill_.fillFrom(band_, {tile, standing});
        });
        std::ranges::transform(unsupported_.words(), band_.words(), unsupported_.words().begin(), std::bit_or());
    }

    const DiskKernel& reach_;
    BitArray2 unsupported_, band_;
    RegionFill fill_;
};

// Batch by batch, each batch's layers examined independently, the areas appended in layer order.
Status scanLayers(const ContainersSet& volume, const SupportsSettings& settings, AreaList& areas,
                  ProgressRange progress)
{
    // An underside halfway between two layers is rasterised into both, while the slicer's corner may name the upper.
    const std::int32_t originZ = volume.box().origin.z;
    const std::int32_t fromZ = std::max(settings.slicerMin.z + originZ - 1, settings.plateZ + 1);
    const std::int32_t toZ = std::min(settings.slicerMax.z + originZ, volume.box().end.z);
    if (fromZ >= toZ)
        return kOk;

    const DiskKernel reach(float(settings.parameters.overhangReach * settings.parameters.voxelsPerMmX));
    const Int2 size = volume.box().size().xy();
    BatchGroups groups(volume, fromZ, toZ);
    std::vector<std::optional<LayerExaminer>> examiners(maxThreads());
    std::array<AreaList, kBatchesPerGroup * kBatchLayers> found;
    const auto fractionAt = [&](std::int32_t z) { return double(z - fromZ) / double(toZ - fromZ); };

    for (;; groups.advance()) {
        const std::span<const LayerBatch> group = groups.current();
        const std::size_t reading = groups.hasNext() ? 1 : 0;
        // The first turn, the longest piece of work, reads the next group.
        parallelFor(reading + group.size() * kBatchLayers, [&](std::size_t turn, int worker) {
            if (turn < reading)
                return groups.readNext();
            const std::size_t slot = turn - reading;
            const LayerBatch& batch = group[slot / kBatchLayers];
            const std::int32_t z = batch.first() + std::int32_t(slot % kBatchLayers);
            if (z < fromZ || z >= toZ)
                return;
            LayerExaminer& examiner = examiners[worker] ? *examiners[worker] : examiners[worker].emplace(size, reach);
            if (examiner.findLayerUnsupported(batch.layer(z), batch.below(z)))
                examiner.extractAreas(z - settings.plateZ, found[slot]);
        });
        for (AreaList& layerAreas : found) {
            std::ranges::move(layerAreas, std::back_inserter(areas));
            layerAreas.clear();
        }

        for (const LayerBatch& batch : group) {
            const std::int32_t first = std::max(batch.first(), fromZ),
                               end = std::min(batch.first() + kBatchLayers, toZ);
            if (first == fromZ && end == toZ)
                return kOk;
            if (first == fromZ)
                reportProgress(progress, fractionAt(end));
            else if (end - first == kBatchLayers)
                reportProgress(progress, fractionAt(batch.first()));
        }
        if (!reading)
            break;
    }
    reportProgress(progress, 1);
    return kOk;
}

} // namespace

Status FindUnsupported::find(const ContainersSet& containers, const SupportsSettings& settings,
                             std::vector<UnsupportedArea>& areas, ProgressRange progress)
try {
    // A loop for every batch: the workers stay for the whole search.
    const KeepWorkers workers;
    AreaList found;
    KV_CHECK(scanLayers(containers, settings, found, progress));
    areas = std::move(found);
    return areas.empty() ? kFalse : kOk;
}
KV_GUARD

} // namespace kelvane
