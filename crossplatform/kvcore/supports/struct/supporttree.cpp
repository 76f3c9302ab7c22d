/*
 * Cuts a limb out of a tree and renumbers what stays, and builds a tree's mesh on demand. A cut
 * leaves the tree without a mesh, so the next meshBuild makes a new one.
 */
#include "kvcore/supports/struct/supporttree.h"

#include "kvcore/supports/mesh/supportmesh.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

constexpr std::uint32_t kGround = sSupportsGraphEdge::kGround;

// The lowest edge of the limb: the one that ends where another support comes in, or else on the ground.
std::uint32_t findCutEdge(const sSupportTree& tree, std::uint32_t edge)
{
    std::vector<std::uint32_t> carried(tree.edges.size());
    for (const sSupportsGraphEdge& each : tree.edges)
        if (each.below != kGround)
            ++carried[each.below];

    // With edge 0 on 1, 1 on 2 and 3 on 2, a start at 0 stops at 1, since 2 carries two edges.
    // Cutting there keeps 2 and 3.
    while (tree.edges[edge].below != kGround && carried[tree.edges[edge].below] == 1)
        edge = tree.edges[edge].below;
    return edge;
}

bool restsOn(const sSupportTree& tree, std::uint32_t edge, std::uint32_t base)
{
    while (edge != base && edge != kGround)
        edge = tree.edges[edge].below;
    return edge == base;
}

} // namespace

void removeNodeAndDependents(sSupportTree& tree, std::uint32_t edge)
{
    const std::uint32_t cut = findCutEdge(tree, edge);
    sSupportTree rest{tree.kind};

    std::vector<std::optional<std::uint32_t>> newIndex(tree.edges.size());
    for (std::uint32_t old = 0; old < tree.edges.size(); ++old) {
        // An edge counts as resting on itself, so the cut edge goes as well.
        if (restsOn(tree, old, cut))
            continue;
        newIndex[old] = std::uint32_t(rest.edges.size());
        rest.edges.push_back(tree.edges[old]);
    }
    // Links need a second pass because an edge can name one with a higher index. The edge below a
    // kept one is kept too, or both would rest on the cut, so its new index exists.
    for (sSupportsGraphEdge& kept : rest.edges)
        if (kept.below != kGround)
            kept.below = *newIndex[kept.below];
    for (const sSupportTip& tip : tree.tips)
        if (newIndex[tip.edge])
            rest.tips.emplace_back(tip).edge = *newIndex[tip.edge];

    tree = std::move(rest);
}

Status meshBuild(sSupportTree& tree, const SupportsSettings& settings)
{
    if (tree.mesh)
        return kFalse;
    auto mesh = std::make_shared<SupportMesh>(tree.kind);
    KV_CHECK(mesh->build(settings, tree));
    tree.mesh = std::move(mesh);
    return kOk;
}

} // namespace kelvane
