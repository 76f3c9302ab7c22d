#include "kvcore/mesh/wireframebox.h"

#include "kvcore/config/environment.h"

namespace kelvane {
namespace {

// Pairs of the corners of a Box: the edges along x, then y, then z.
constexpr std::uint32_t kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                            {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

} // namespace

WireframeBox2::WireframeBox2(Float3 a, Float3 b, VisualKind kind)
    : ColorMesh(kind, ConstantBufferMode::None, Topology::LineList)
{
    const std::uint32_t color = environment().colors.buildAreaBounds;
    for (int corner = 0; corner < 8; ++corner)
        vertices.push_back({Box{a, b}.corner(corner), color});
    for (const auto& [from, to] : kBoxEdges)
        indices.insert(indices.end(), {from, to});
    partIndexCount = std::uint32_t(indices.size());
    computeMeshBounds(*this);
}

} // namespace kelvane
