/*
 * Tests how the view refuses to be created or called when something it needs is absent. The
 * creation test walks through one sequence of failures, mending the host's resources step by step
 * until a view comes up, so its steps depend on their order. The second test starts from a
 * complete view and passes null pointers to its methods.
 */
#include "support/windows/hostarchive.h"
#include "support/windows/viewtest.h"

namespace kelvane::test {
namespace {

class ViewCreation : public ViewTest {
protected:
    // Leaves out ViewTest::SetUp on purpose: the test needs an application that has neither a
    // platform nor a view yet.
    void SetUp() override { ASSERT_EQ(createApplication(), S_OK); }

    HRESULT createView()
    {
        // Old entries would satisfy hasFailure, so each attempt starts with an empty log.
        log.clear();
        return app->createRenderView(window, view.put());
    }
};

TEST_F(ViewCreation, FailsCleanlyUntilTheHostHasProvidedEverything)
{
    EXPECT_EQ(createView(), E_POINTER) << "no base platform";
    EXPECT_TRUE(log.hasFailure("Create"));

    // Puts the broken bytes in place and keeps the good ones for the last attempt. Each change to
    // the resources is followed by loadBasePlatform before the view is tried again.
    const std::string labels = std::exchange(log.resources["side-labels.png"], "This is no PNG file");
    loadBasePlatform();
    EXPECT_EQ(createView(), E_FAIL);
    EXPECT_TRUE(log.hasFailure("Load"));

    log.resources.erase("side-labels.png");
    loadBasePlatform();
    EXPECT_TRUE(FAILED(createView()));
    EXPECT_FALSE(view);

    log.resources["side-labels.png"] = labels;
    loadBasePlatform();
    EXPECT_EQ(createView(), S_OK);
    // The text stops after the first digit of the version, so it fits 11 as well as 12.
    EXPECT_TRUE(log.contains("Created the 3D view, Direct3D 1"));

    view.reset();
    // Nothing has been loaded since the successful creation, so this attempt ends like the very
    // first one.
    EXPECT_EQ(createView(), E_POINTER) << "the platform goes with its view";
}

TEST_F(ViewTest, NullArgumentsAreRefused)
{
    const ComPtr<iModel> model = addModel(box({0, 0, 0}, {1, 1, 1}));
    const SlicingParameters slicing = defaultSlicingParameters();
    const SupportsParameters supports = defaultSupportsParameters();
    const POINT position{1, 1};
    HostArchive archive;
    float m[16] = {};
    std::uint8_t byte;
    // The outputs stay unset because the test reads none of them; only their addresses matter.
    ITask* task;
    iLayers* layers;

    const HRESULT results[] = {
        view->GetMatrices(nullptr, m, m),
        view->GetMatrices(m, nullptr, m),
        view->GetMatrices(m, m, nullptr),
        view->SetMatrices(nullptr, m, m),
        view->SetMatrices(m, nullptr, m),
        view->SetMatrices(m, m, nullptr),
        view->ListModels(nullptr),
        view->AddModel(nullptr),
        view->RemoveModel(nullptr),
        view->AutoPositionModel(nullptr, m, 1),
        view->AutoPositionModel(model.get(), nullptr, 1),
        view->SetWorkAreaSize(nullptr),
        view->GetModelsBounds(0, nullptr),
        view->GetHeightFromBuildPlate(nullptr),
        view->SetMousePosition(nullptr),
        view->StartSlicing(nullptr, nullptr, nullptr, &task),
        view->StartSlicing(&slicing, nullptr, nullptr, nullptr),
        view->loadLayers(nullptr, &layers),
        view->loadLayers(&archive, nullptr),
        view->FindUnsupportedAsync(nullptr, nullptr, nullptr, nullptr, &task),
        view->FindUnsupportedAsync(&supports, nullptr, nullptr, nullptr, nullptr),
        view->BuildSupportsAsync(nullptr, nullptr, 0, nullptr, nullptr, &task),
        view->ManualSupport(nullptr, kManualApply, &supports, &byte),
        view->ManualSupport(&position, kManualApply, nullptr, &byte),
        view->ManualSupport(&position, kManualApply, &supports, nullptr),
        view->getSupports(nullptr),
    };
    // Iterating by reference lets the address give the index of the failed call: 0 is the first
    // GetMatrices, 6 is ListModels. A copy would have an unrelated address.
    for (const HRESULT& result : results)
        EXPECT_EQ(result, E_POINTER) << "call " << &result - results;
}

} // namespace
} // namespace kelvane::test
