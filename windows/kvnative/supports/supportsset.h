// The objects behind iUnsupportedSet and iSupportsSet: the host's two handles on a supports context.
#pragma once

#include "kvnative/utils/comroot.h"

#include <kelvane/supports.h>

#include <memory>

namespace kelvane {
struct SupportsContext;
}

namespace kelvane::win {

using SharedSupportsContext = std::shared_ptr<SupportsContext>;

template <class Interface>
class CContextHandle : public CComRoot<Interface> {
public:
    // Requires a context.
    explicit CContextHandle(SharedSupportsContext context) : context_(std::move(context)) {}

    const void* KELVANE_CALL getContext() final { return &context_; }

protected:
    const SharedSupportsContext context_;
};

// A host may hand back any object as an iUnsupportedSet, so the engine looks only into those that it made itself.
class CUnsupportedSet final : public CContextHandle<iUnsupportedSet> {
public:
    explicit CUnsupportedSet(SharedSupportsContext context);
    ~CUnsupportedSet() override;
    CUnsupportedSet(const CUnsupportedSet&) = delete;
    CUnsupportedSet& operator=(const CUnsupportedSet&) = delete;

    // Null for a set that has none, or that is not the engine's.
    friend SharedSupportsContext contextOf(iUnsupportedSet& set);
};

class CSupportsSet final : public CContextHandle<iSupportsSet> {
public:
    using CContextHandle::CContextHandle;

    HRESULT KELVANE_CALL savePoints(iWriteStream* stream, std::uint32_t leftOutModelId,
                                    std::uint32_t* written) override;
    HRESULT KELVANE_CALL saveManualPoints(iWriteStream* stream, const std::uint8_t* modelIds, std::uint32_t count,
                                          std::uint32_t* written) override;
    HRESULT KELVANE_CALL getSupportTipsLayers(std::uint32_t* count, const std::uint64_t** items) override;
    HRESULT KELVANE_CALL getParameters(SupportsParameters* parameters) override;
};

SharedSupportsContext contextOf(iUnsupportedSet& set);

} // namespace kelvane::win
