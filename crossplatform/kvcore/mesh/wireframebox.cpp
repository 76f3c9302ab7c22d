#include "kvcore/mesh/wireframebox.h"

#include "kvcore/config/environment.h"

namespace kelvane {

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
