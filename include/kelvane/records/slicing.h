// What a host says about a print job before it is sliced, and what the engine says about the layers afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvane {

// The blur by which the edge filter tells edges from the interior. The precise kernels are the narrower ones.
enum class EdgeFilterMode : std::uint8_t { Off = 0, Blur5x5 = 5, Blur7x7 = 7, Precise5x5 = 21, Precise7x7 = 23 };

// Scales the exposure of every pixel by a level that depends on how near it lies to an edge. 255 is full exposure.
struct EdgeFilterOptions {
    EdgeFilterMode mode = EdgeFilterMode::Off;
    std::uint8_t interiorLevel = 0;
    std::uint8_t edgeLevel = 0;
    std::uint8_t reserved = 0;
    std::int32_t startLayer = 0; // counted from the model's lowest layer; the layers up to it are left alone
};
static_assert(sizeof(EdgeFilterOptions) == 8 && offsetof(EdgeFilterOptions, startLayer) == 4);

// Packed: read its members by value, and never bind a reference or a pointer to one.
#pragma pack(push, 1)
struct SlicingParameters {
    double densityX = 0; // pixels per millimetre
    double densityY = 0;
    double zNumerator = 0; // layers per millimetre = zNumerator / zDivisor
    double zDivisor = 0;
    // Voxels per pixel in x and y: 1, 4, 8 or 16. In developer mode 0x28, 0x48 and 0x88 also give every layer 2, 4 or
    // 8 voxels in z.
    std::uint8_t downsampleMode = 0;
    // With 1 every part of a support but its foot counts as a tip; otherwise only tips and pillars do.
    std::uint8_t supportSegmentMode = 0;
    EdgeFilterOptions edgeFilter;
    // The projector's calibration: three rows of three (x, y) points as fractions of the plate. The regular lattice
    // of 0, 0.5 and 1 distorts nothing.
    float calibrationGrid[9][2] = {};
};
#pragma pack(pop)
static_assert(sizeof(SlicingParameters) == 114 && offsetof(SlicingParameters, downsampleMode) == 32 &&
              offsetof(SlicingParameters, edgeFilter) == 34 && offsetof(SlicingParameters, calibrationGrid) == 42);

// Describes a set of layers, to the host and in its archive. Positions are in pixels and layers of the layer images.
#pragma pack(push, 4)
struct LayersHeader {
    std::uint32_t size = 108;
    std::int32_t width = 0; // of a layer image
    std::int32_t height = 0;
    std::int32_t layerCount = 0;
    std::int32_t minX = 0; // the box around everything that was sliced
    std::int32_t minY = 0;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;
    std::int32_t minZ = 0;
    std::int32_t maxZ = 0;
    double densityX = 0; // pixels and layers per millimetre
    double densityY = 0;
    double densityZ = 0;
    double buildSizeX = 0; // millimetres
    double buildSizeY = 0;
    double buildSizeZ = 0;
    std::uint32_t layerMicrons = 0; // 1000 / zNumerator, rounded
    std::uint32_t downsampleMode = 0;
    std::int32_t offsetX = 0; // where the centre of the build volume lies
    std::int32_t offsetY = 0;
    std::int32_t offsetZ = 0;

    // Member by member and by value, as a defaulted comparison would, but also for a host that compiles as C++17.
    friend bool operator==(const LayersHeader& a, const LayersHeader& b)
    {
        return a.size == b.size && a.width == b.width && a.height == b.height && a.layerCount == b.layerCount &&
               a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY && a.minZ == b.minZ &&
               a.maxZ == b.maxZ && a.densityX == b.densityX && a.densityY == b.densityY && a.densityZ == b.densityZ &&
               a.buildSizeX == b.buildSizeX && a.buildSizeY == b.buildSizeY && a.buildSizeZ == b.buildSizeZ &&
               a.layerMicrons == b.layerMicrons && a.downsampleMode == b.downsampleMode && a.offsetX == b.offsetX &&
               a.offsetY == b.offsetY && a.offsetZ == b.offsetZ;
    }
    friend bool operator!=(const LayersHeader& a, const LayersHeader& b) { return !(a == b); }
};
#pragma pack(pop)
static_assert(sizeof(LayersHeader) == 108 && offsetof(LayersHeader, minX) == 16 && offsetof(LayersHeader, minZ) == 32 &&
              offsetof(LayersHeader, densityX) == 40 && offsetof(LayersHeader, buildSizeX) == 64 &&
              offsetof(LayersHeader, layerMicrons) == 88 && offsetof(LayersHeader, offsetX) == 96);

// Layers are stored in batches. The first layer of a batch is a key frame, and each of the others a delta frame: that
// layer XOR the key. A frame is an 8-bit greyscale PNG, or no bytes at all for a picture of zeros.
inline constexpr std::int32_t kLayersPerBatch = 8;

enum class FrameKind : std::int32_t { ModelKey = 1, ModelDelta = 2, SupportsKey = 3, SupportsDelta = 4 };

// A radial term of the projector compensation: strength x exp(falloff x squared distance from the centre).
struct ProjectorGradient {
    float x = 0; // pixels of the print area
    float y = 0;
    float strength = 0;
    float falloff = 0; // negative for a bell
};

// Evens out the projector's light: each pixel is scaled by colour x (1 - dip) x (1 - peak.strength + peak).
struct ProjectorGradientParams {
    std::uint32_t color = 0xFFFFFFFF; // byte n scales byte n of a pixel
    ProjectorGradient dip;
    ProjectorGradient peak;
};
static_assert(sizeof(ProjectorGradientParams) == 36 && offsetof(ProjectorGradientParams, dip) == 4 &&
              offsetof(ProjectorGradientParams, peak) == 20);

} // namespace kelvane
