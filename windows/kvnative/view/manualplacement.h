// Turns the user's hovering and clicking into previews, new supports and removals.
#pragma once

#include "kvnative/view/picking/cursor.h"
#include "kvnative/view/viewsupports.h"

namespace kelvane::win {

// The kManual bits of the host.
struct ManualMode {
    std::uint8_t bits;

    bool has(std::uint8_t any) const { return bits & any; }
    // Whether it asks for a support or a preview on a model.
    bool places() const
    {
        return has(kManualPreview | kManualApply) && !has(kManualRemove | kManualPickOnly | kManualCancel);
    }
};

class ManualPlacement {
public:
    ManualPlacement(const ViewModels& models, Cursor& cursor, ViewSupports& supports)
        : models_(models), cursor_(cursor), supports_(supports)
    {
    }

    // Requires parameters when the mode places something.
    HRESULT ManualSupport(Int2 position, ManualMode mode, const SupportsParameters* parameters);

private:
    struct Request {
        SupportsContext& context;
        Int2 position;
        ManualMode mode;
        const SupportsParameters* parameters;
    };

    HRESULT manualSupportImpl(const Request& request, std::uint8_t pickedId);
    HRESULT placeOnModel(const Request& request, std::uint8_t modelId);

    const ViewModels& models_;
    Cursor& cursor_;
    ViewSupports& supports_;
};

} // namespace kelvane::win
