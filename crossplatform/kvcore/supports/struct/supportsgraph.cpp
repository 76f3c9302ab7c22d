/*
 * Keeps grown supports as trees of linked edges, together with an index of the nodes where later
 * ones may join. A new branch is appended to a tree, linked edge by edge, given a sequence number
 * and then indexed. Removals cut the trees first and tidy up once at the end, which drops empty
 * trees and rebuilds the index. The preview is linked in the same way but kept apart from the
 * trees and the index.
 */
#include "kvcore/supports/struct/supportsgraph.h"

namespace kelvane {
namespace {

// About the distance over which supports join.
constexpr float kCellSizeMm = 2;

void appendChain(sSupportTree& tree, std::span<const sSupportsGraphEdge> chain, std::uint32_t base)
{
    for (const sSupportsGraphEdge& edge : chain) {
        tree.edges.push_back(edge);
        // After the push the size is the index of the next edge. Three edges added to a tree of
        // five link 5 to 6 and 6 to 7, and the line after the loop rests 7 on the base. The chain
        // must hold at least one edge.
        tree.edges.back().below = std::uint32_t(tree.edges.size());
    }
    tree.edges.back().below = base;
    tree.mesh.reset();
}

} // namespace

SupportsGraph::SupportsGraph(Float3 voxelsPerMm) : nodes_(voxelsPerMm * kCellSizeMm) {}

void SupportsGraph::setPreview(SupportKind kind, std::span<const sSupportsGraphEdge> edges)
{
    preview_ = sSupportTree{kind};
    appendChain(*preview_, edges, sSupportsGraphEdge::kGround);
}

void SupportsGraph::newTree(SupportKind kind, const Branch& branch)
{
    // The tree starts empty, so join makes the branch its first limb, standing on the ground.
    trees_.push_back({kind});
    join({std::uint32_t(trees_.size() - 1), sSupportsGraphEdge::kGround}, branch);
}

void SupportsGraph::join(EdgeRef target, const Branch& branch)
{
    sSupportTree& tree = trees_[target.tree];
    // Read before the append, while the size is still the index that the branch's topmost edge
    // will get.
    const auto firstEdge = std::uint32_t(tree.edges.size());
    appendChain(tree, branch.edges, target.edge);

    sSupportTip& tip = tree.tips.emplace_back(branch.tip);
    tip.edge = firstEdge;
    tip.sequence = nextSequence_++;
    indexNodes(target.tree, firstEdge);
}

void SupportsGraph::removeLimb(EdgeRef edge)
{
    removeNodeAndDependents(trees_[edge.tree], edge.edge);
    tidyAfterRemoval();
}

void SupportsGraph::removeTipsIf(FunctionRef<bool(const sSupportTip&)> condemned)
{
    for (sSupportTree& tree : trees_) {
        // A tip's own limb carries no other tip, so those before it stay where they are.
        for (std::size_t tip = tree.tips.size(); tip-- > 0;)
            if (condemned(tree.tips[tip]))
                removeNodeAndDependents(tree, tree.tips[tip].edge);
    }
    // Emptied trees stay in place until here, so the loop above can walk the list while it cuts.
    tidyAfterRemoval();
}

std::vector<sSupportTree*> SupportsGraph::treesToShow()
{
    // The pointers lead into the graph's own storage, so adding or removing a tree can leave them
    // dangling.
    std::vector<sSupportTree*> shown;
    for (sSupportTree& tree : trees_)
        shown.push_back(&tree);
    if (preview_)
        shown.push_back(&*preview_);
    return shown;
}

StoredSupportPoints SupportsGraph::collectForSaving() const
{
    std::vector<const sSupportTip*> tips;
    for (const sSupportTree& tree : trees_)
        for (const sSupportTip& tip : tree.tips)
            if (tip.anchor.modelId < ModelAnchor::kNoModel)
                tips.push_back(&tip);
    // Removals can reorder the trees, but the sequence numbers still tell the order of adding.
    std::ranges::sort(tips, {}, &sSupportTip::sequence);

    TipSettingsTable table;
    StoredSupportPoints stored;
    for (const sSupportTip* tip : tips)
        stored.points.push_back({tip->anchor, table.intern(tip->settings)});
    stored.settings = table.records();
    return stored;
}

void SupportsGraph::indexNodes(std::uint32_t tree, std::uint32_t firstEdge)
{
    const auto& edges = trees_[tree].edges;
    for (std::uint32_t edge = firstEdge; edge < edges.size(); ++edge)
        if (edges[edge].node)
            nodes_.add({*edges[edge].node, {tree, edge}});
}

// Removals are rare and renumber trees and edges, so the index is simply made again.
void SupportsGraph::tidyAfterRemoval()
{
    nodes_.clear();
    for (std::uint32_t tree = 0; tree < trees_.size();) {
        if (trees_[tree].edges.empty()) {
            // The last tree takes the empty slot and the counter does not advance, so that tree is
            // examined next under its new number.
            std::swap(trees_[tree], trees_.back());
            trees_.pop_back();
        } else {
            indexNodes(tree++, 0);
        }
    }
}

} // namespace kelvane
