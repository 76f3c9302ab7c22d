/*
 * Reduces a voxel volume to the lowest solid height of each column and combines these heights with
 * rendered normals into a signed field. buildHeightmap cuts the plane into groups of 8 x 8
 * columns; scanGroup climbs each group from below through the block levels and hands the leaves to
 * a pair of kernels picked by processor features. convertToField works on the finished map, while
 * heightRange and dbgWriteHeightPng only inspect it.
 */
#include "kvcore/supports/rings/heightmap.h"

#include "kvcore/image/pngcodec.h"
#include "kvcore/utils/failure.h"

#include <emmintrin.h>
#include <mutex>
#include <smmintrin.h>

namespace kelvane {
namespace {

constexpr int kGroupSide = 8;
// The same value that contour tracing assumes beyond the border, so empty columns and the outside
// of the field look alike to it.
constexpr float kOutside = -1024.0f;

// The four columns 4g .. 4g + 3 of a layer word, as all-ones lanes where their bit is set.
__m128i laneMask(std::uint64_t word, int group)
{
    // Bits 0101 turn lanes 0 and 2 into all ones: each lane keeps just its own bit of the four and
    // is compared with it.
    const auto bits = std::uint32_t(word >> (4 * group)) & 0xF;
    return _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(int(bits)), _mm_setr_epi32(1, 2, 4, 8)),
                           _mm_setr_epi32(1, 2, 4, 8));
}

__m128i minSse2(__m128i a, __m128i b)
{
    // SSE2 has no minimum for signed 32-bit lanes, so the comparison selects b where a is greater
    // and a elsewhere.
    const __m128i aGreater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(aGreater, b), _mm_andnot_si128(aGreater, a));
}

// The attribute allows SSE4.1 in this function alone. It may run only where the processor has it,
// which chooseHeightScanKernels decides.
[[gnu::target("sse4.1")]] __m128i minSse41(__m128i a, __m128i b)
{
    return _mm_min_epi32(a, b);
}

// A column hidden by the mask keeps its height: it takes the minimum with the largest value.
template <__m128i (*Min)(__m128i, __m128i)>
inline void lowerWhere(std::int32_t* heights, __m128i mask, std::int32_t z)
{
    auto* lanes = reinterpret_cast<__m128i*>(heights);
    const __m128i candidate = _mm_or_si128(_mm_and_si128(mask, _mm_set1_epi32(z)),
                                           _mm_andnot_si128(mask, _mm_set1_epi32(HeightMap::kNoHeight)));
    _mm_storeu_si128(lanes, Min(_mm_loadu_si128(lanes), candidate));
}

template <__m128i (*Min)(__m128i, __m128i)>
bool scanLeaf(const Block1& leaf, std::int32_t z, std::int32_t heights[64])
{
    std::uint64_t seen = 0;
    for (int k = 0; k < 8; ++k) {
        // Layers go upwards, so a column's first set bit is its lowest voxel. With layers 01 and
        // 11, column 0 gets z and column 1 gets z + 1.
        const std::uint64_t fresh = leaf.planes[k] & ~seen;
        seen |= fresh;
        if (fresh == 0)
            continue;
        for (int group = 0; group < 16; ++group)
            lowerWhere<Min>(heights + 4 * group, laneMask(fresh, group), z + k);
    }
    return ~seen == 0;
}

template <__m128i (*Min)(__m128i, __m128i)>
void fillAll(std::int32_t z, std::int32_t heights[64])
{
    // Still a minimum, so columns that found something further down keep their lower height.
    for (int group = 0; group < 16; ++group)
        lowerWhere<Min>(heights + 4 * group, _mm_set1_epi32(-1), z);
}

template <__m128i (*Min)(__m128i, __m128i)>
constexpr HeightScanKernels kKernels{scanLeaf<Min>, fillAll<Min>};

bool allSeen(const std::int32_t heights[64])
{
    return std::none_of(heights, heights + 64, [](std::int32_t h) { return h == HeightMap::kNoHeight; });
}

// Walks up the columns of one group, leaping over what the coarser levels say is empty.
void scanGroup(const ContainersSet& containers, Int2 corner, const HeightScanKernels& kernels, std::int32_t heights[64])
{
    std::fill(heights, heights + 64, HeightMap::kNoHeight);
    const VoxelBox& box = containers.box();
    for (std::int32_t z = box.origin.z; z < box.end.z;) {
        const Int3 voxel{corner.x, corner.y, z};
        BlockState state = containers.getBlock2State(voxel);
        if (state == BlockState::Empty) {
            // Blocks are counted from the box's origin, not from zero. With an origin of -100 and
            // blocks 8 high, z = -84 leads to -76.
            z = alignDown(z - box.origin.z, Block2::kSize.z) + box.origin.z + Block2::kSize.z;
            continue;
        }
        if (state == BlockState::Mixed)
            state = containers.getLeafState(voxel);
        // Solid throughout, so every column still open ends at z and nothing higher can matter.
        if (state == BlockState::Full) {
            kernels.fillAll(z, heights);
            return;
        }
        const Block1* leaf = state == BlockState::Mixed ? containers.level1.find(voxel) : nullptr;
        // The kernel's answer covers this leaf alone; allSeen also counts columns that were found
        // in leaves below it.
        if (leaf && (kernels.scanLeaf(*leaf, z, heights) || allSeen(heights)))
            return;
        z = alignDown(z - box.origin.z, Block1::kSize.z) + box.origin.z + Block1::kSize.z;
    }
}

} // namespace

HeightScanKernels chooseHeightScanKernels(const CpuFeatures& features)
{
    return features.sse41 ? kKernels<minSse41> : kKernels<minSse2>;
}

const HeightScanKernels& heightScanKernels()
{
    static const HeightScanKernels chosen = chooseHeightScanKernels(usableCpuFeatures());
    return chosen;
}

Status buildHeightmap(HeightMap& map, const ContainersSet& containers, const HeightScanKernels& kernels)
{
    const VoxelBox& box = containers.box();
    map.size = box.empty() ? Int2{} : box.size().xy();
    map.values.assign(std::size_t(map.size.x) * std::size_t(map.size.y), HeightMap::kNoHeight);
    if (containers.level3.cells().empty())
        return kOk;

    alignas(16) std::int32_t heights[64];
    for (std::int32_t y = 0; y < map.size.y; y += kGroupSide) {
        for (std::int32_t x = 0; x < map.size.x; x += kGroupSide) {
            scanGroup(containers, box.origin.xy() + Int2{x, y}, kernels, heights);
            // All 64 heights are written without comparing with map.size, so the box must measure
            // a multiple of 8 in x and y. Height 19 belongs to column 3 of row 2.
            for (int i = 0; i < 64; ++i)
                map.at({x + i % kGroupSide, y + i / kGroupSide}) = heights[i];
        }
    }
    return kOk;
}

HeightRange heightRange(const HeightMap& map)
{
    // Without any solid column, lowest stays the largest int32 and highest the smallest, so
    // callers must expect lowest above highest.
    HeightRange range;
    for (const std::int32_t h : map.values) {
        range.lowest = std::min(range.lowest, h);
        if (h == HeightMap::kNoHeight)
            range.anyEmpty = true;
        else
            range.highest = std::max(range.highest, h);
    }
    return range;
}

Status dbgWriteHeightPng(const HeightMap& map, const std::wstring& path)
{
    Image8 image;
    KV_CHECK(image.create(map.size));
    const HeightRange range = heightRange(map);
    // Empty columns are cut down to top and come out as 0. Heights 10 to 14 give top 15 and scale
    // 51, so 10 becomes 255 and 14 becomes 51. 64 bits also hold the difference for a map with no
    // solid at all.
    const std::int64_t top = std::int64_t(range.highest) + 1;
    const float scale = 255.0f / float(top - range.lowest);
    for (std::size_t i = 0; i < map.values.size(); ++i)
        image.pixels()[i] = std::uint8_t(roundAway(float(top - std::min<std::int64_t>(map.values[i], top)) * scale));
    KV_CHECK(writeGrayscale(path, image));
    return kOk;
}

Status convertToField(const HeightMap& map, NormalPixels normals, std::int32_t limitZ, float overhangAngle,
                      FieldMap& field)
{
    if (normals.size() != map.values.size())
        return KV_FAIL(kInvalidArg);

    const float c = std::cos(float(toRadians(overhangAngle)));
    // Rounds down on both sides of zero, to match the normals' signed bytes: 45 degrees gives 90,
    // 120 degrees gives -64.
    const auto threshold = std::int8_t(c >= 0 ? truncateToInt(127.5f * c) : truncateToInt(127.5f * c - 1));
    field.size = map.size;
    field.values.resize(map.values.size());
    for (std::size_t i = 0; i < map.values.size(); ++i) {
        const std::int32_t h = map.values[i];
        if (h == HeightMap::kNoHeight) {
            field.values[i] = kOutside;
            continue;
        }
        const auto facing = std::int8_t(normals[i] >> 16 & 0xFF);
        // In 64 bits, as the difference of two heights may not fit in 32.
        const std::int64_t a = std::int64_t(facing) - threshold, b = std::int64_t(limitZ) - h;
        // Positive only when a and b both are. 30 and 30 give 30, 30 and -10 give about -17.3, 30
        // and -40 give -40. At a + b = 0 both formulas agree, so the field has no jump there.
        const double value = a + b <= 0 ? double(std::min(a, b))
                                        : double((a > 0) == (b > 0) ? 1 : -1) * std::sqrt(std::abs(double(a * b)));
        field.values[i] = float(std::max(value, double(kOutside)));
    }
    return kOk;
}

} // namespace kelvane
