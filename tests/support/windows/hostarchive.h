// The archive that a host hands to iLayers::save and iRenderView::loadLayers.
#pragma once

#include "support/layersarchive.h"
#include "support/windows/hostobjects.h"

#include <kelvane/layers.h>

namespace kelvane::test {

// `memory` decodes the layers, and `memory.failingCall` makes one call fail with kStreamFailure.
struct HostArchive final : HostObject<iLayersArchive> {
    // Like the other methods, this only turns the interface's pointers and sizes into what
    // `memory` takes and passes its result on. The two numbers are kept first, so a test can read
    // them even if `memory` then fails.
    HRESULT KELVANE_CALL writeHeader(const LayersHeader* header, std::uint64_t first, std::uint64_t second) override
    {
        hostValues = {first, second};
        return memory.writeHeader(*header);
    }
    HRESULT KELVANE_CALL writeFrame(std::int32_t layer, FrameKind kind, const std::uint8_t* data,
                                    std::int32_t size) override
    {
        // The size arrives signed and must not be negative, since the conversion would make it a
        // huge length.
        return memory.writeFrame(layer, kind, {data, std::size_t(size)});
    }
    HRESULT KELVANE_CALL readHeader(LayersHeader* header) override { return memory.readHeader(*header); }
    HRESULT KELVANE_CALL getFrameSize(std::int32_t layer, FrameKind kind, std::int32_t* size) override
    {
        return memory.getFrameSize(layer, kind, *size);
    }
    HRESULT KELVANE_CALL readFrame(std::int32_t layer, FrameKind kind, std::uint8_t* data, std::uint32_t size) override
    {
        return memory.readFrame(layer, kind, {data, size});
    }

    MemoryArchive memory;
    // The two numbers of the latest `writeHeader`, in the order given; both are zero before the
    // first call.
    std::pair<std::uint64_t, std::uint64_t> hostValues;
};

} // namespace kelvane::test
