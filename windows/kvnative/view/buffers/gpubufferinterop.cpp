#include "kvnative/view/buffers/gpubufferinterop.h"

#include "kvcore/mesh/modelmesh.h"
#include "kvcore/supports/mesh/supportmesh.h"
#include "kvnative/view/d3ddevice.h"

namespace kelvane::win {
namespace {

template <class Buffer, class Element>
HRESULT createBuffer(ID3D11Device* device, Element& element)
{
    auto buffer = std::make_shared<Buffer>();
    KV_CHECK(buffer->Create(device, element));
    element.gpuBuffer = std::move(buffer);
    return S_OK;
}

HRESULT createBufferByKind(ID3D11Device* device, VisualElement& element)
{
    switch (element.visualKind) {
    case VisualKind::BasePlatform: return createBuffer<CSimpleBuffer>(device, element);
    case VisualKind::Model: return createBuffer<CModelBuffer>(device, static_cast<ModelMesh&>(element));
    case VisualKind::Supports: return createBuffer<CSupportsBuffer>(device, static_cast<SupportMesh&>(element));
    default: return S_FALSE; // drawn from a merged buffer
    }
}

// Until new buffers have reached the GPU, the driver may keep copies of their data, several times their size. For a
// large model, waiting for that here keeps the copies from adding up with whatever the host starts next, such as
// slicing; for a small one, the wait would cost more time than the copies cost memory. Frames may be drawn meanwhile.
constexpr std::size_t kLargeUpload = std::size_t(8) << 20;

Status createOnProcessDevice(VisualElement& element)
{
    Direct3dDevice gpu;
    KV_CHECK_AS("createGpuBuffer", ensureDirect3dDevice(gpu));
    if (element.visualKind != VisualKind::Model)
        return Status(createBufferByKind(gpu.device.get(), element));

    // Direct3D frees a released buffer only when work is next submitted. Frames see to that, but a host may load and
    // drop one large model after another without drawing.
    submitGpuWork(gpu);
    const Status status = Status(createBufferByKind(gpu.device.get(), element));
    if (const MeshGeometry geometry = element.getGeometry(); geometry.vertexBytes + geometry.indexBytes >= kLargeUpload)
        finishGpuWork(gpu);
    return status;
}

} // namespace

void installGpuBufferFactory()
{
    setGpuBufferFactory(createOnProcessDevice);
}

std::shared_ptr<const CSimpleBuffer> gpuBufferOn(ID3D11Device* device, VisualElement& element)
{
    const auto current = [&] { return std::static_pointer_cast<const CSimpleBuffer>(element.gpuBuffer); };
    if (element.gpuBuffer && !current()->belongsTo(device) && failed(createBufferByKind(device, element)))
        return nullptr;
    return current();
}

} // namespace kelvane::win
