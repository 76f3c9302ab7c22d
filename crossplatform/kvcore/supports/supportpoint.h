// What a support is grown from, and all that is kept of it in a file: a point on a model and the settings of its tip.
#pragma once

#include "kvcore/utils/vector.h"

#include <kelvane/records/supports.h>

#include <array>
#include <map>
#include <vector>

namespace kelvane {

// The parameters that may differ from one support to the next, in the order of the support-points file.
struct sTipSettings {
    float headLength, headFraction, coneRatio, coneLength, tipRadius, bodyRadius, stemAngle, bodyAngle;
    float joinHeight, stemProbeDistance, minJoinDistance, maxJoinDistance;
    float footRadiusX, footRadiusZ;

    // Bit by bit.
    friend bool operator==(const sTipSettings& a, const sTipSettings& b);
};
static_assert(sizeof(sTipSettings) == 56 && offsetof(sTipSettings, joinHeight) == 32 &&
              offsetof(sTipSettings, footRadiusX) == 48);

sTipSettings tipSettingsOf(const SupportsParameters& parameters);

// The foot comes back round: only its radius along x is stored.
SupportsParameters withTipSettings(SupportsParameters parameters, const sTipSettings& tip);

// Each distinct record once, in order of first appearance.
class TipSettingsTable {
public:
    std::uint32_t intern(const sTipSettings& settings);
    const std::vector<sTipSettings>& records() const { return records_; }

private:
    std::vector<sTipSettings> records_;
    std::map<std::array<std::uint32_t, 14>, std::uint32_t> indexOfBits_;
};

enum class PointKind : std::uint16_t { Automatic = 1, Manual = 2 };

// Where a support touches its model, in the model's own coordinates, so that it follows when the model moves.
struct ModelAnchor {
    static constexpr std::uint16_t kNoModel = 255;

    std::uint16_t modelId = kNoModel;
    PointKind kind = PointKind::Automatic;
    Float3 localPosition;
    Float3 localDirection; // of unit length
};

struct sStoredSupportPoint {
    ModelAnchor anchor;
    std::uint32_t settingsIndex = 0; // into the settings table of the same file
};
static_assert(sizeof(sStoredSupportPoint) == 32 && offsetof(ModelAnchor, localPosition) == 4 &&
              offsetof(ModelAnchor, localDirection) == 16 && offsetof(sStoredSupportPoint, settingsIndex) == 28);

struct StoredSupportPoints {
    std::vector<sTipSettings> settings;
    std::vector<sStoredSupportPoint> points;
};

// A point is built with the parameters that the builder holds at the time.
struct sSupportPoint {
    Float3 position;            // in voxels
    Float3 direction{0, 0, -1}; // away from the model, in voxels; of any length
    ModelAnchor anchor;
};

} // namespace kelvane
