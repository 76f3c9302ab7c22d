// The support-points file. It keeps supports as the points they grew from, and rings as their contours, all in the
// coordinates of their models. Little-endian, without padding:
//
//     header {24, 56, 32, S, P, R}, S x sTipSettings, P x sStoredSupportPoint,
//     and when R > 0: RingSupportParameters, R x {uint32 model id, uint32 n, n x VertexPositionNormal}
//
// That is version 3. Versions 1 and 2 have shorter settings; version 0 has none but four values in every point.
#pragma once

#include "kvcore/mesh/vertex.h"
#include "kvcore/supports/supportpoint.h"
#include "kvcore/utils/streams.h"

#include <optional>

namespace kelvane {

struct StoredRing {
    std::uint32_t modelId = 0;
    std::vector<VertexPositionNormal> contour;
};

struct SupportPointsFile : StoredSupportPoints {
    RingSupportParameters ringParameters{}; // stored only along with rings
    std::vector<StoredRing> rings;
    // A version-0 file's conversion is told once the supports stand on it.
    bool convertedFromVersion0 = false;

    bool empty() const { return points.empty() && rings.empty(); }

    // Both leave the settings table as it is. Cloning tells whether there was anything to copy.
    void removeModel(std::uint8_t modelId);
    bool cloneModel(std::uint8_t sourceId, std::uint8_t newId);
};

// Reads a whole file, in which every value is then finite and every settings index inside the table. Older versions
// are accepted only when `current` is given, to supply the settings they lack.
Status readPointsFile(iStreamForRead& stream, SupportPointsFile& file, const std::optional<sTipSettings>& current = {});

// Writes version 3; kFalse, and nothing is written, for an empty file.
Status writePointsFile(iStreamForWrite& stream, const SupportPointsFile& file);

} // namespace kelvane
