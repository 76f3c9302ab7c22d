// The support job of a view: its context, and what the stage shows of it.
// The host lets only one call or task at a time use the job, so only what a frame reads needs a lock.
#pragma once

#include "kvcore/supports/supportscontext.h"
#include "kvnative/supports/supportsset.h"
#include "kvnative/view/stage.h"

namespace kelvane::win {

class ViewSupports {
public:
    explicit ViewSupports(Stage& stage) : stage_(stage) {}

    // Null before the first search and after clear.
    const SharedSupportsContext& context() const { return context_; }
    // Null also while no search has filled it.
    SharedSupportsContext searchedContext() const { return context_ && context_->builder ? context_ : nullptr; }

    // Makes the context, or empties the one that earlier results share.
    const SharedSupportsContext& resetForSearch();

    // Replaces the supports in the scene by the context's. kNoSupportsContext without one.
    HRESULT refresh();
    void clear();

    // Draws these supports in place of the scene's until the next refresh. For any thread.
    void supportPreview(const SupportsContext& context);

    // Tints the areas that this context's search has found; null takes the tint away.
    HRESULT showUnsupported(const SupportsContext* context);

    // Takes the preview of a manual support out of the scene and out of the job.
    void removeTipPreview();

    bool showsTipsOnly() const { return stage_.showsTipsOnly(); }

    // Of the supports in the scene, in millimetres.
    Box bounds() const;

private:
    Stage& stage_;
    SharedSupportsContext context_;
};

} // namespace kelvane::win
