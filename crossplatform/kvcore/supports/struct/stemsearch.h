// The stem: the first stretch of a support, which leads from the head away from the model into open space.
#pragma once

#include "kvcore/supports/struct/growthrules.h"

#include <optional>

namespace kelvane {

// A head presses into its model, so the test of a tip that has one leaves that end out.
enum class ConeTest { WholeTip, WithoutHead };

// The room that a tip needs: its base widened by the clearance, its narrow end not.
SegmentDesc makeStemCone(const GrowthRules& rules, Float3 head, Float3 base, Float3 baseRadius, ConeTest test);

// Chooses the direction of the free stem that has the most room around it, and gives the stem's end along it.
std::optional<Float3> chooseStemDirection(const GrowthRules& rules, Float3 head);

} // namespace kelvane
