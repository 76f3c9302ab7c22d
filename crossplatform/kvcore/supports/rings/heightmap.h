// The underside of the models as seen from the plate: for every voxel column, the lowest solid voxel. With the normals
// that the GPU renders of one model it becomes the field whose positive part a ring support carries.
#pragma once

#include "kvcore/platform/cpufeatures.h"
#include "kvcore/slicing/blockstorage/containersset.h"

#include <kelvane/status.h>

#include <limits>
#include <span>
#include <string>
#include <vector>

namespace kelvane {

// Pixel (x, y) is the column at the volume's origin plus (x, y), row after row.
template <class Value>
struct PixelMap {
    Int2 size;
    std::vector<Value> values;

    bool contains(Int2 p) const { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; }
    Value at(Int2 p) const { return values[std::size_t(p.y) * std::size_t(size.x) + std::size_t(p.x)]; }
    Value& at(Int2 p) { return values[std::size_t(p.y) * std::size_t(size.x) + std::size_t(p.x)]; }
};

// The voxel z of the lowest solid voxel of each column, or kNoHeight above nothing.
struct HeightMap : PixelMap<std::int32_t> {
    static constexpr std::int32_t kNoHeight = 0x7FFFFFFF;
};

using FieldMap = PixelMap<float>;

// Four signed bytes a pixel, row after row like a HeightMap: x, y, z of the surface's unit normal times 127, turned to
// face up, and 127 where the pixel shows the model, 0 elsewhere.
using NormalPixels = std::span<const std::uint32_t>;

// How the scan over one 8 x 8 group of columns takes the minimum, four columns at a time.
struct HeightScanKernels {
    // Every height of the group that a set bit of the leaf's layer z + k shows for the first time in this leaf is
    // lowered to z + k. Returns whether all 64 columns of the leaf have been seen.
    bool (*scanLeaf)(const Block1& leaf, std::int32_t z, std::int32_t heights[64]);
    // Lowers every height of the group to z.
    void (*fillAll)(std::int32_t z, std::int32_t heights[64]);
};

HeightScanKernels chooseHeightScanKernels(const CpuFeatures& features);

// The kernels in use, chosen once from what the processor can run.
const HeightScanKernels& heightScanKernels();

// Over the whole XY extent of the volume, which must be finished.
Status buildHeightmap(HeightMap& map, const ContainersSet& containers,
                      const HeightScanKernels& kernels = heightScanKernels());

struct HeightRange {
    std::int32_t lowest = HeightMap::kNoHeight; // of all columns
    // Of those above something. Voxel z counts from the middle of the build height, so all may be negative.
    std::int32_t highest = std::numeric_limits<std::int32_t>::min();
    bool anyEmpty = false;
};

HeightRange heightRange(const HeightMap& map);

// The lowest surface brightest, empty columns black.
Status dbgWriteHeightPng(const HeightMap& map, const std::wstring& path);

// Positive where the normal faces down more steeply than the angle allows and the surface lies below `limitZ`, with a
// smooth transition; -1024 above nothing. kInvalidArg unless there is one normal for each pixel.
Status convertToField(const HeightMap& map, NormalPixels normals, std::int32_t limitZ, float overhangAngle,
                      FieldMap& field);

} // namespace kelvane
