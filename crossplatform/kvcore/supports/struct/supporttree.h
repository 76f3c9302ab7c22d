// One standing structure: tips that touch the models, and the segments that carry them down to one foot. Every edge
// rests on exactly one other, so the tree is a list of edges that each name the one below. Positions are voxels.
#pragma once

#include "kvcore/supports/shapes/segmentdesc.h"
#include "kvcore/supports/supportkind.h"
#include "kvcore/supports/supportpoint.h"

#include <kelvane/status.h>

#include <memory>
#include <optional>
#include <vector>

namespace kelvane {

class SupportMesh;
struct SupportsSettings;

enum class EdgeRole : std::uint8_t { Foot = 0, Body = 1, Pillar = 3, Tip = 4 };

constexpr bool isTipRole(EdgeRole role)
{
    return role == EdgeRole::Pillar || role == EdgeRole::Tip;
}

// A junction at which other supports may join.
struct sSupportsGraphNode {
    Float3 position;
    float radius = 0; // of the structure there, in millimetres
};

struct sSupportsGraphEdge {
    static constexpr std::uint32_t kGround = UINT32_MAX;

    SegmentDesc segment;
    EdgeRole role = EdgeRole::Body;
    std::optional<sSupportsGraphNode> node; // at its upper end; none inside a tip
    std::uint32_t below = kGround;          // the index of the edge that carries it
};

struct sSupportTip {
    std::uint32_t edge = 0;     // the index of its topmost edge
    std::uint32_t sequence = 0; // its place in the order in which the graph got its tips
    Float3 headEnd;
    ModelAnchor anchor;
    sTipSettings settings{};
};

struct sSupportTree {
    SupportKind kind = SupportKind::Tree;
    std::vector<sSupportsGraphEdge> edges;
    std::vector<sSupportTip> tips;
    std::shared_ptr<SupportMesh> mesh; // null until meshBuild, and again after every change
};

// Takes out the limb that the edge belongs to: down to the next junction where another support comes in, and up to
// every tip that rests on it. Without such a junction nothing is left of the tree. Edge indices change.
void removeNodeAndDependents(sSupportTree& tree, std::uint32_t edge);

// kFalse when the tree has its mesh already. May run for several trees at once.
Status meshBuild(sSupportTree& tree, const SupportsSettings& settings);

} // namespace kelvane
