// The core's only way to the GPU: it asks for an element's buffer and never looks inside.
#pragma once

#include "kvcore/mesh/visualelement.h"

#include <kelvane/status.h>

namespace kelvane {

class iMeshBuffer {
public:
    virtual ~iMeshBuffer() = default;
};

// Fills the element's empty `gpuBuffer`, or answers kFalse for a kind that gets none. Called from any thread.
using GpuBufferFactory = Status (*)(VisualElement& element);

// Null withdraws it.
void setGpuBufferFactory(GpuBufferFactory factory);

// Replaces the element's buffer with one made from its present geometry.
// Without a factory there is no GPU: the element is left without a buffer and the result is kFalse.
Status createGpuBuffer(VisualElement& element);

} // namespace kelvane
