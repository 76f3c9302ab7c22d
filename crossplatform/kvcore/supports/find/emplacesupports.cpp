#include "kvcore/supports/find/emplacesupports.h"

#include "kvcore/supports/find/morphology.h"
#include "kvcore/supports/settings.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/numeric.h"

#include <optional>
#include <queue>
#include <tuple>
#include <unordered_map>

namespace kelvane {
namespace {

std::int64_t squaredDistance(Int2 a, Int2 b)
{
    return lengthSquared((a - b).as<std::int64_t>());
}

// Nothing for a mask without a pixel.
std::optional<Int2> centerOf(const BitArray2& mask)
{
    std::int64_t count = 0;
    Vector2<std::int64_t> sum;
    mask.forEachPixel([&](Int2 pixel) {
        ++count;
        sum += pixel.as<std::int64_t>();
    });
    if (count == 0)
        return {};
    return Int2{std::int32_t((sum.x + count / 2) / count), std::int32_t((sum.y + count / 2) / count)};
}

// The pixels of an area that no point covers yet. Tiles queue by their farthest pixel; covering can only bring that
// nearer, so a tile is looked at again when it comes to the front and not before.
class UncoveredPixels {
public:
    UncoveredPixels(const BitArray2& mask, Int2 center) : pixels_(mask), center_(center)
    {
        pixels_.forEachTile([this](Int2 tile, TileWord) { enqueue(tile); });
    }

    const BitArray2& pixels() const { return pixels_; }
    void cover(Int2 point, const DiskKernel& disk) { clearDisk(pixels_, point, disk); }

    // Among equals, the first in the order of tiles and of their bits.
    std::optional<Int2> farthestFromCenter()
    {
        while (!queue_.empty()) {
            const Int2 pixel = queue_.top().pixel;
            if (pixels_.test(pixel))
                return pixel;
            queue_.pop();
            enqueue(pixel / kTileSize);
        }
        return {};
    }

private:
    struct Candidate {
        std::int64_t distance = -1;
        Int2 pixel;

        auto rank() const { return std::tuple(distance, -(pixel.y / kTileSize), -(pixel.x / kTileSize)); }
        bool operator<(const Candidate& other) const { return rank() < other.rank(); }
    };

    void enqueue(Int2 tile)
    {
        Candidate best;
        forEachPixel(tile, pixels_.word(tile), [&](Int2 pixel) {
            if (const std::int64_t distance = squaredDistance(pixel, center_); distance > best.distance)
                best = {distance, pixel};
        });
        if (best.distance >= 0)
            queue_.push(best);
    }

    BitArray2 pixels_;
    Int2 center_;
    std::priority_queue<Candidate> queue_;
};

// As far towards the centre as a point can go with its disk still covering the pixel it starts from.
Int2 pullTowards(Int2 center, Int2 pixel, float radius, const DiskKernel& disk)
{
    if (squaredDistance(center, pixel) <= square(std::int64_t(disk.radius())))
        return center;

    const Float2 direction = (center - pixel).as<float>();
    const Float2 target = pixel.as<float>() + direction / length(direction) * (radius - 0.9999f);
    const auto roundBack = [](float to, std::int32_t from) {
        return to >= float(from) ? floorToInt(to) : ceilToInt(to);
    };
    return {roundBack(target.x, pixel.x), roundBack(target.y, pixel.y)};
}

// The last pixel of the digital line from `from`, which must be set, before the line leaves the mask.
Int2 walkToLastSet(Int2 from, Int2 to, const BitArray2& mask)
{
    const Int2 delta = to - from, size{std::abs(delta.x), std::abs(delta.y)};
    const int major = size.y <= size.x ? 0 : 1, minor = 1 - major;
    const auto sign = [](std::int32_t value) { return (value > 0) - (value < 0); };

    Int2 last = from;
    for (std::int32_t error = 2 * size[minor] - size[major]; last[major] != to[major]; error += 2 * size[minor]) {
        Int2 next = last;
        next[major] += sign(delta[major]);
        if (error >= 0) {
            next[minor] += sign(delta[minor]);
            error -= 2 * size[major];
        }
        if (!mask.test(next))
            break;
        last = next;
    }
    return last;
}

// Collects points that keep a distance from each other. They are filed in cells of that size, so that a new one is
// compared with its neighbours only.
class SpacedPoints {
public:
    SpacedPoints(std::vector<Float3>& points, const SupportsParameters& parameters)
        : points_(points), voxelsPerMm_(voxelsPerMm(parameters)), minDistance_(parameters.minPointDistance),
          cellSize_(max(voxelsPerMm_ * minDistance_, Double3::all(1)))
    {
    }

    void addAutoPoint(Float3 point)
    {
        if (minDistance_ > 0) {
            const Int3 cell = cellOf(point);
            if (isCrowded(point, cell))
                return;
            cells_.emplace(keyOf(cell), point);
        }
        points_.push_back(point);
    }

private:
    Int3 cellOf(Float3 point) const
    {
        const Double3 cell = point.as<double>() / cellSize_;
        return {floorToInt(cell.x), floorToInt(cell.y), floorToInt(cell.z)};
    }

    // Cells that share a key only cost a few more comparisons.
    static std::uint32_t keyOf(Int3 cell) { return dot(cell.as<std::uint32_t>(), {1, 1021, 1048573}); }

    bool isCrowded(Float3 point, Int3 cell) const
    {
        const auto tooNear = [&](const auto& entry) {
            return lengthSquared((entry.second - point).template as<double>() / voxelsPerMm_) < square(minDistance_);
        };
        for (int around = 0; around < 27; ++around) {
            const Int3 offset{around % 3 - 1, around / 3 % 3 - 1, around / 9 - 1};
            const auto [first, last] = cells_.equal_range(keyOf(cell + offset));
            if (std::any_of(first, last, tooNear))
                return true;
        }
        return false;
    }

    std::vector<Float3>& points_;
    Double3 voxelsPerMm_;
    double minDistance_;
    Double3 cellSize_;
    std::unordered_multimap<std::uint32_t, Float3> cells_;
};

} // namespace

Status emplaceSupports(const SupportsSettings& settings, std::span<const UnsupportedArea> areas,
                       std::vector<Float3>& points)
{
    const float radius = float(settings.parameters.areaSpacing * settings.parameters.voxelsPerMmX);
    const DiskKernel disk(radius);
    if (disk.radius() == 0)
        return KV_FAIL(kInvalidArg);

    points.clear();
    SpacedPoints spaced(points, settings.parameters);
    for (const UnsupportedArea& area : areas) {
        const std::optional<Int2> center = centerOf(area.mask);
        if (!center) {
            logWarning("emplaceSupports: empty area");
            continue;
        }

        const Int3 origin{settings.voxelMin.x + area.x0, settings.voxelMin.y + area.y0, settings.plateZ + area.layer};
        UncoveredPixels uncovered(area.mask, *center);
        while (const std::optional<Int2> rim = uncovered.farthestFromCenter()) {
            const Int2 point = walkToLastSet(*rim, pullTowards(*center, *rim, radius, disk), uncovered.pixels());
            spaced.addAutoPoint((origin + Int3{point.x, point.y, 0}).as<float>());
            uncovered.cover(point, disk);
        }
    }
    return kOk;
}

} // namespace kelvane
