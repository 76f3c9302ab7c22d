/*
 * Finds where a field passes from positive to zero or below and turns that level into closed loops
 * of points. marchContours visits the squares between neighbouring pixels and fills the graph with
 * shared vertices and undirected segments, chainContours joins these into loops of vertex indices,
 * and extractContours replaces the indices by positions and settles the direction. They run in
 * that order on one graph, which has to start empty because marching only adds to it.
 */
#include "kvcore/supports/rings/contours.h"

namespace kelvane {
namespace {

constexpr float kFarOutside = -1024.0f;

float valueAt(const FieldMap& field, Int2 p)
{
    return field.contains(p) ? field.at(p) : kFarOutside;
}

class CellMarcher {
public:
    CellMarcher(const FieldMap& field, ContourGraph& graph) : field_(field), graph_(graph) {}

    void march(Int2 cell)
    {
        // Corners 0 and 1 lie on row y, 2 and 3 on row y + 1, and corner n sets bit n of the mask.
        // A value of exactly zero counts as outside.
        f_ = {valueAt(field_, cell), valueAt(field_, cell + Int2{1, 0}), valueAt(field_, cell + Int2{0, 1}),
              valueAt(field_, cell + Int2{1, 1})};
        int mask = 0;
        for (int corner = 0; corner < 4; ++corner)
            mask |= (f_[corner] > 0) << corner;
        if (mask == 0 || mask == 15)
            return;
        cell_ = cell;

        // Segments have no direction, so a mask and its complement cut the same edges and corner 3
        // can be taken as outside: 14 becomes 1, and 9 becomes the saddle 6.
        switch (mask > 7 ? ~mask & 7 : mask) {
        case 1: addSegment(edge01(), edge02()); break;
        case 2: addSegment(edge01(), edge13()); break;
        case 3: addSegment(edge02(), edge13()); break;
        case 4: addSegment(edge23(), edge02()); break;
        case 5: addSegment(edge01(), edge23()); break;
        case 7: addSegment(edge13(), edge23()); break;
        case 6:
            // A saddle: its inside corners are joined when the cell's mean is positive.
            if ((mask > 7) != (f_[0] + f_[1] + f_[2] + f_[3] > 0)) {
                addSegment(edge01(), edge02());
                addSegment(edge13(), edge23());
            } else {
                addSegment(edge01(), edge13());
                addSegment(edge23(), edge02());
            }
            break;
        }
    }

private:
    // These four are asked only for edges with one end above zero and the other not, so along()
    // never divides by zero. Values 3 and -1 put the crossing 3/4 of the way.
    std::uint32_t edge01() { return vertex(horizontal(0), {cell_.x + along(0, 1), float(cell_.y)}); }
    std::uint32_t edge13() { return vertex(vertical(1), {float(cell_.x + 1), cell_.y + along(1, 3)}); }
    std::uint32_t edge23() { return vertex(horizontal(1), {cell_.x + 1 - along(3, 2), float(cell_.y + 1)}); }
    std::uint32_t edge02() { return vertex(vertical(0), {float(cell_.x), cell_.y + 1 - along(2, 0)}); }

    // The cells reach one pixel beyond the field, so the keys count from there to keep the two kinds apart.
    Int2 horizontal(int down) const { return {cell_.x + 1, cell_.y + 1 + down}; }
    // The complement makes both parts negative, while those of a horizontal key are never below
    // zero: cell {-1, -1} gives {-1, -1} here and {0, 0} there.
    Int2 vertical(int right) const { return {~(cell_.x + 1 + right), ~(cell_.y + 1)}; }

    // From corner `from` towards `to`, where the field is zero.
    float along(int from, int to) const { return f_[from] / (f_[from] - f_[to]); }

    std::uint32_t vertex(Int2 key, Float2 position)
    {
        // The size before the append is the index of the new vertex. The neighbouring cell comes
        // to the same key and gets the same index, which is what connects segments across cells.
        const auto [entry, added] = graph_.vertexOfEdge.try_emplace(key, std::uint32_t(graph_.vertices.size()));
        if (added)
            graph_.vertices.push_back(position);
        return entry->second;
    }

    void addSegment(std::uint32_t a, std::uint32_t b) { graph_.segments.push_back({std::min(a, b), std::max(a, b)}); }

    const FieldMap& field_;
    ContourGraph& graph_;
    std::array<float, 4> f_{};
    Int2 cell_;
};

} // namespace

void marchContours(const FieldMap& field, ContourGraph& graph)
{
    CellMarcher marcher(field, graph);
    for (std::int32_t y = -1; y < field.size.y; ++y)
        for (std::int32_t x = -1; x < field.size.x; ++x)
            marcher.march({x, y});
}

void chainContours(ContourGraph& graph)
{
    constexpr std::uint32_t kNone = ~std::uint32_t(0);
    // Every vertex lies on two segments. Should one lie on one only, its walk ends there instead of going round.
    std::vector<std::array<std::uint32_t, 2>> neighbours(graph.vertices.size(), {kNone, kNone});
    const auto link = [&](std::uint32_t from, std::uint32_t to) {
        auto& slots = neighbours[from];
        (slots[0] == kNone ? slots[0] : slots[1]) = to;
    };
    for (const auto& [a, b] : graph.segments)
        link(a, b), link(b, a);

    graph.chains.clear();
    std::vector<bool> used(graph.vertices.size(), false);
    for (std::uint32_t start = 0; start < graph.vertices.size(); ++start) {
        if (used[start] || neighbours[start][0] == kNone)
            continue;
        std::vector<std::uint32_t> chain{start};
        used[start] = true;
        // Each step takes the neighbour it did not come from. Segments 0-1, 1-2, 2-3 and 0-3 give
        // the chain 0, 1, 2, 3, and the walk stops when 0 comes up again.
        for (std::uint32_t previous = kNone, current = start;;) {
            const auto& slots = neighbours[current];
            const std::uint32_t next = slots[0] != previous ? slots[0] : slots[1];
            if (next == kNone || next == start || used[next])
                break;
            chain.push_back(next);
            used[next] = true;
            previous = current, current = next;
        }
        if (chain.size() > 3)
            graph.chains.push_back(std::move(chain));
    }
}

std::vector<Contour> extractContours(const ContourGraph& graph)
{
    std::vector<Contour> contours;
    for (const auto& chain : graph.chains) {
        Contour contour;
        for (const std::uint32_t vertex : chain)
            contour.push_back(graph.vertices[vertex]);
        double sum = 0;
        // Adds up to minus twice the signed area: the square (0,0), (1,0), (1,1), (0,1) gives -2
        // and stays, its reverse gives 2 and is turned round.
        for (std::size_t i = 0, previous = contour.size() - 1; i < contour.size(); previous = i++)
            sum += (double(contour[i].x) - contour[previous].x) * (double(contour[previous].y) + contour[i].y);
        if (sum > 0)
            std::ranges::reverse(contour);
        contours.push_back(std::move(contour));
    }
    return contours;
}

} // namespace kelvane
