// The pieces that supports are made of, as chains of edges from the top down. Nothing here asks whether they fit.
#pragma once

#include "kvcore/supports/struct/growthrules.h"
#include "kvcore/supports/struct/supportsgraph.h"

namespace kelvane {

// The point the share `t` of the way from one point to the other.
constexpr Float3 pointBetween(Float3 from, Float3 to, float t)
{
    return from * (1 - t) + to * t;
}

// The centre of a head of that radius, in millimetres, which presses into the model at the point.
Float3 headEnd(const GrowthRules& rules, const sSupportPoint& point, float headRadius);

struct TipOutline {
    Float3 head, base;
    float scale = 1; // of the base's radius; the head keeps its size
};

// The whole tip as one cone.
SegmentDesc plainTipCone(const GrowthRules& rules, const TipOutline& tip);

// From the head to the base: one cone, or a ball, a neck and a base cone.
std::vector<sSupportsGraphEdge> tipEdges(const GrowthRules& rules, const TipOutline& tip);

// A branch that starts with these edges and remembers the point and the current settings.
Branch startBranch(const GrowthRules& rules, const sSupportPoint& point, Float3 head,
                   std::vector<sSupportsGraphEdge> edges);

// Lengthens a branch by body segments of one radius, in millimetres.
class BodyWriter {
public:
    BodyWriter(const GrowthRules& rules, Branch& branch, sSupportsGraphNode start, float radius);

    Float3 position() const { return end_.position; }

    void addBodySegment(Float3 to);
    // In equal steps; every step begins at a node that others may join.
    void addBodySegments(Float3 to, int steps);
    void addFoot(Float3 centre);

private:
    const GrowthRules& rules_;
    Branch& branch_;
    sSupportsGraphNode end_;
    float radius_;
};

} // namespace kelvane
