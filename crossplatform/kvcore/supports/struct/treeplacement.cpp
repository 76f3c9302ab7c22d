/*
 * Grows the preferred kind of support. A head close enough to an existing node is tied to it by a
 * single tip; otherwise a stem direction and a full route to the plate are found first, and then
 * the tip and body are written along them. On the way down the body may end early at a neighbour,
 * which adds the branch to that tree instead of starting a new one.
 */
#include "kvcore/supports/struct/placement.h"

#include "kvcore/supports/struct/branches.h"
#include "kvcore/supports/struct/joinsearch.h"
#include "kvcore/supports/struct/routesearch.h"
#include "kvcore/supports/struct/stemsearch.h"
#include "kvcore/utils/numeric.h"

namespace kelvane {
namespace {

void joinTip(SupportsGraph& graph, const GrowthRules& rules, const sSupportPoint& point, Float3 head,
             const FoundNode& target, Placement placement)
{
    const TipOutline tip{head, target.node.position};
    if (placement == Placement::Preview)
        graph.setPreview(SupportKind::Preview, {{{plainTipCone(rules, tip), EdgeRole::Tip}}});
    else
        graph.join(target.edge, startBranch(rules, point, head, tipEdges(rules, tip)));
}

// Follows the route until a neighbour is within reach, or else to its foot.
void growBody(SupportsGraph& graph, const GrowthRules& rules, Branch branch, Float3 stemEnd, const Route& route)
{
    const SupportsParameters& p = rules.parameters;
    // Judged once by the height of the head, not by that of the body as it descends.
    const bool mayJoin = branch.tip.headEnd.z >= rules.limits.joinLevel;
    BodyWriter body(rules, branch, {stemEnd, p.tipRadius}, p.bodyRadius);

    for (const Float3 stepEnd : route.stepEnds) {
        // The search comes before the step is written, so the stem's end is tried first and the
        // last step's end goes straight to the foot.
        if (const auto target = mayJoin ? findBodyJoin(rules, graph.nodes(), body.position()) : std::nullopt) {
            const float linkLength = rules.distanceMm(body.position(), target->node.position);
            // With a route step of 2 mm, a link of 5 mm gets 3 segments and one of 2 mm gets 1.
            const int steps = linkLength <= p.routeStep ? 1 : floorToInt(linkLength / p.routeStep) + 1;
            body.addBodySegments(target->node.position, steps);
            graph.join(target->edge, branch);
            return;
        }
        body.addBodySegment(stepEnd);
    }
    body.addFoot(route.footCentre);
    graph.newTree(SupportKind::Tree, branch);
}

} // namespace

bool placeTree(SupportsGraph& graph, const GrowthRules& rules, const sSupportPoint& point, Placement placement)
{
    const Float3 head = headEnd(rules, point, rules.parameters.headLength);
    if (const auto target = findHeadJoin(rules, graph.nodes(), head)) {
        joinTip(graph, rules, point, head, *target, placement);
        return true;
    }

    const auto stemEnd = chooseStemDirection(rules, head);
    // The route is found for a preview too, so a preview fails where no route leads down.
    const auto route = stemEnd ? routeDown(rules, *stemEnd) : std::nullopt;
    if (!route)
        return false;

    std::vector<sSupportsGraphEdge> tip = tipEdges(rules, {head, *stemEnd});
    if (placement == Placement::Preview)
        graph.setPreview(SupportKind::Preview, tip);
    else
        growBody(graph, rules, startBranch(rules, point, head, std::move(tip)), *stemEnd, *route);
    return true;
}

} // namespace kelvane
