/*
 * One atomic holds the factory that createGpuBuffer calls.
 */
#include "kvcore/mesh/gpubuffer.h"

#include <atomic>

namespace kelvane {
namespace {

std::atomic<GpuBufferFactory> installedFactory = nullptr;

} // namespace

void setGpuBufferFactory(GpuBufferFactory factory)
{
    installedFactory = factory;
}

Status createGpuBuffer(VisualElement& element)
{
    element.gpuBuffer.reset();
    // Read once, so that the pointer tested is the one called.
    const GpuBufferFactory factory = installedFactory;
    return factory ? factory(element) : kFalse;
}

} // namespace kelvane
