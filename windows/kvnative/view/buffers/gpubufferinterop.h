// Gives meshes their GPU buffers: the Direct3D side of the core's createGpuBuffer.
#pragma once

#include "kvnative/view/buffers/simplebuffer.h"

namespace kelvane::win {

// From now on the core's createGpuBuffer makes buffers on the device of the process.
void installGpuBufferFactory();

// The element's buffer, ready to be drawn on `device`, or null when it has none: a CModelBuffer for a model and a
// CSupportsBuffer for supports. A mesh that has outlived the device of its buffer is uploaded anew, so this requires
// a RenderLock.
std::shared_ptr<const CSimpleBuffer> gpuBufferOn(ID3D11Device* device, VisualElement& element);

} // namespace kelvane::win
