/*
 * Turns the areas in a shared context into supports in three stages: points, structures, meshes.
 * Each stage builds on what the one before left in the context, so their order is fixed, and a
 * failure ends the task without a result.
 */
#include "kvnative/supports/generatetask.h"

#include "kvcore/supports/find/emplacesupports.h"
#include "kvcore/supports/supportscontext.h"
#include "kvcore/utils/scopedtimer.h"

namespace kelvane::win {
namespace {

// How far the task is when its first and its second stage have ended.
constexpr double kPointsPlaced = 0.3;
constexpr double kStructuresGrown = 0.8;

} // namespace

SupportGenerateTask::SupportGenerateTask(SharedSupportsContext context, Completion completion)
    : context_(std::move(context)), completion_(std::move(completion))
{
}

HRESULT SupportGenerateTask::taskMain(ProgressRange range, const CancelFlag&, ComPtr<IUnknown>& result)
{
    {
        const ScopedTimer timer("Place the supports");
        KV_CHECK(emplaceSupports(context_->settings, context_->areas, context_->inputPoints));
        reportProgress(range, kPointsPlaced);
    }
    {
        const ScopedTimer timer("Generating support structures");
        // Covers 0.3 to 0.8 of the range; the meshes get the rest.
        KV_CHECK(context_->generateStructures(range.between(kPointsPlaced, kStructuresGrown)));
    }
    {
        const ScopedTimer timer("Converting supports to meshes");
        KV_CHECK(context_->buildMeshesOmp(range.between(kStructuresGrown, 1)));
    }

    ComPtr<CSupportsSet> supports;
    KV_CHECK(createInstance(supports, context_));
    // Comes after the last checked step, so a stage that fails leaves completion_ uncalled.
    completion_(*context_);
    result = supports;
    return S_OK;
}

} // namespace kelvane::win
