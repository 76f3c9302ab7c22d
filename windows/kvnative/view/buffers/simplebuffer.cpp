/*
 * Uploads one mesh and remembers how many of its indices make up the whole and the first part, so
 * that draw can choose between them without the mesh.
 */
#include "kvnative/view/buffers/simplebuffer.h"

#include "kvcore/mesh/modelmesh.h"
#include "kvcore/supports/mesh/supportmesh.h"

namespace kelvane::win {

HRESULT CSimpleBuffer::Create(ID3D11Device* device, const VisualElement& mesh)
{
    const MeshGeometry geometry = mesh.getGeometry();
    topology_ = mesh.topology;
    indexCount_ = UINT(geometry.indexCount);
    partIndexCount_ = UINT(geometry.partIndexCount);
    KV_CHECK(createImmutable(device, vertexBytes(geometry), indexBytes(geometry)));
    return isEmpty() ? S_FALSE : S_OK;
}

void CSimpleBuffer::draw(ID3D11DeviceContext* context, Extent extent) const
{
    drawIndexed(context, {topology_, extent == Extent::Whole ? indexCount_ : partIndexCount_});
}

HRESULT CModelBuffer::Create(ID3D11Device* device, ModelMesh& mesh)
{
    KV_CHECK(CSimpleBuffer::Create(device, mesh));
    // Has to precede the upload of the bounds below. The result stays in the mesh, so uploading it
    // again for another device does not build it twice.
    if (mesh.boundsMesh.indices.empty())
        buildBoundsMesh(mesh.boundsMesh, mesh.hullPoints);
    KV_CHECK(bounds_.Create(device, mesh.boundsMesh));
    // The S_FALSE of an empty mesh is not passed on; isEmpty still tells.
    return S_OK;
}

HRESULT CSupportsBuffer::Create(ID3D11Device* device, const SupportMesh& mesh)
{
    lattice_ = mesh.supportKind == SupportKind::Lattice;
    KV_CHECK(CSimpleBuffer::Create(device, mesh));
    return S_OK;
}

} // namespace kelvane::win
