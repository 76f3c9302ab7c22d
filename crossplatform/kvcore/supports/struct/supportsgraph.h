// Every grown support of one job, as trees. Supports that joined each other share a tree. One thread at a time.
#pragma once

#include "kvcore/supports/struct/nodeindex.h"
#include "kvcore/supports/struct/supporttree.h"

#include <span>

namespace kelvane {

// One support before it enters the graph: a chain of edges from its tip downwards. The graph links and numbers them.
struct Branch {
    std::vector<sSupportsGraphEdge> edges;
    sSupportTip tip;
};

class SupportsGraph {
public:
    explicit SupportsGraph(Float3 voxelsPerMm);

    // In order of creation, except that a removal moves the last tree into the gap. Never holds a preview.
    std::span<const sSupportTree> trees() const { return trees_; }

    // What a manual support would look like. It is only shown: never joined, saved, measured or sliced.
    const std::optional<sSupportTree>& preview() const { return preview_; }
    void setPreview(SupportKind kind, std::span<const sSupportsGraphEdge> edges);
    void removePreview() { preview_.reset(); }

    void newTree(SupportKind kind, const Branch& branch);
    // Rests the branch on the node at the top of the target edge.
    void join(EdgeRef target, const Branch& branch);

    // See removeNodeAndDependents; a tree with nothing left goes too.
    void removeLimb(EdgeRef edge);
    // Removes the limb of every tip for which `condemned` holds.
    void removeTipsIf(FunctionRef<bool(const sSupportTip&)> condemned);

    const NodeIndex& nodes() const { return nodes_; }

    // The trees, then the preview, for meshBuild to fill in. Nothing else of them may be changed.
    std::vector<sSupportTree*> treesToShow();

    // The tips that belong to a model, in the order they were added, with just the settings they use.
    StoredSupportPoints collectForSaving() const;

private:
    void indexNodes(std::uint32_t tree, std::uint32_t firstEdge);
    void tidyAfterRemoval();

    std::vector<sSupportTree> trees_;
    std::optional<sSupportTree> preview_;
    NodeIndex nodes_;
    std::uint32_t nextSequence_ = 1;
};

} // namespace kelvane
