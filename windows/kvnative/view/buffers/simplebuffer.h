// The GPU copy of one mesh with normals or colours, which never changes once it is made, and its two special forms.
#pragma once

#include "kvnative/view/buffers/bufferbase.h"

namespace kelvane {
class ModelMesh;
class SupportMesh;
} // namespace kelvane

namespace kelvane::win {

// Seen from below, supports show only their tips and a cross-section only the models: the first part of their meshes.
enum class Extent : bool { Whole, FirstPart };

class CSimpleBuffer : public CBufferBase {
public:
    CSimpleBuffer() : CBufferBase(kMeshVertexStride, DXGI_FORMAT_R32_UINT) {}

    // S_FALSE for an empty mesh, which is never drawn.
    HRESULT Create(ID3D11Device* device, const VisualElement& mesh);

    void draw(ID3D11DeviceContext* context, Extent extent = Extent::Whole) const;

private:
    Topology topology_ = Topology::TriangleList;
    UINT indexCount_ = 0;
    UINT partIndexCount_ = 0;
};

class CModelBuffer final : public CSimpleBuffer {
public:
    // Builds the mesh's bounds wireframe unless it has one.
    HRESULT Create(ID3D11Device* device, ModelMesh& mesh);

    const CSimpleBuffer& bounds() const { return bounds_; }

private:
    CSimpleBuffer bounds_;
};

class CSupportsBuffer final : public CSimpleBuffer {
public:
    HRESULT Create(ID3D11Device* device, const SupportMesh& mesh);

    bool isLattice() const { return lattice_; }

private:
    bool lattice_ = false;
};

} // namespace kelvane::win
