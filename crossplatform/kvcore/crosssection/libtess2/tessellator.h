// Triangulates polygons in the xy plane, with libtess2. A tessellator serves one triangulation.
#pragma once

#include "kvcore/utils/vector.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

struct TESStesselator;

namespace kelvane {

// Which winding numbers count as inside.
enum class WindingRule { Odd, NonZero, Positive };

struct Tessellation {
    // Marks a vertex that was made where two edges cross.
    static constexpr std::uint32_t kCreated = UINT32_MAX;

    std::vector<Float2> vertices;
    // For each vertex, the place of its point among all the points added, or kCreated.
    std::vector<std::uint32_t> sourcePoints;
    // Three for each triangle, counter-clockwise.
    std::vector<std::uint32_t> indices;
};

class Tessellator {
public:
    Tessellator();

    void addContour(std::span<const Float2> points);

    // Logs "tessTesselate failed." and gives nothing when the contours cannot be triangulated.
    std::optional<Tessellation> tessellate(WindingRule rule);

private:
    std::unique_ptr<TESStesselator, void (*)(TESStesselator*)> handle_;
    bool allFinite_ = true;
};

} // namespace kelvane
