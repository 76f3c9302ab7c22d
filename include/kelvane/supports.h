// The results of the view's two support tasks. Both are handles on the view's support job, not copies of it: they keep
// the job alive and see every later change to it, also a new search. They may be used from any thread, but not while a
// task or another call works on that job.
#pragma once

#include <kelvane/host.h>
#include <kelvane/records/supports.h>

#include <cstdint>

namespace kelvane {

// The areas that would print unsupported, for iRenderView::ShowUnsupported and iRenderView::BuildSupportsAsync.
struct iUnsupportedSet : IUnknown {
    static constexpr GUID iid = {0xA39AAEAF, 0xB585, 0x4E87, {0x84, 0xF3, 0x12, 0x36, 0x55, 0xC8, 0xA3, 0xAF}};

    // The engine's own way to the job; what it points at means nothing to a host.
    virtual const void* KELVANE_CALL getContext() = 0;
};

// For savePoints: leave no model out.
inline constexpr std::uint32_t kSaveEveryModel = 255;

// The supports of a job. Until the job's search has succeeded, calls that need supports answer OLE_E_BLANK.
struct iSupportsSet : IUnknown {
    static constexpr GUID iid = {0xDEDE8B05, 0x2846, 0x4187, {0xAD, 0x3D, 0xED, 0x05, 0xB0, 0xE2, 0x3A, 0x86}};

    // Writes the support points and rings of every model but one, for iRenderView::loadSupportPoints. `written`
    // receives 1, or 0 with S_FALSE when there is nothing to write.
    virtual HRESULT KELVANE_CALL savePoints(iWriteStream* stream, std::uint32_t leftOutModelId,
                                            std::uint32_t* written) = 0;
    // The same with every manual point and every ring, but the automatic points of the listed models only.
    virtual HRESULT KELVANE_CALL saveManualPoints(iWriteStream* stream, const std::uint8_t* modelIds,
                                                  std::uint32_t count, std::uint32_t* written) = 0;
    // The layers that hold support tips, as rising ranges that do not touch. Each item is two int32: the first layer,
    // counted from the plate, and the number of layers. The items are lent until the next call or change of supports.
    virtual HRESULT KELVANE_CALL getSupportTipsLayers(std::uint32_t* count, const std::uint64_t** items) = 0;
    // The parameters that the job was started with.
    virtual HRESULT KELVANE_CALL getParameters(SupportsParameters* parameters) = 0;
    // As iUnsupportedSet::getContext.
    virtual const void* KELVANE_CALL getContext() = 0;
};

} // namespace kelvane
