/*
 * Tests the view's list of models: adding, removing, copying, measuring and proposing places. What
 * the view reports is checked against plain box arithmetic, and what it draws against single
 * pixels. Drawing matters to the outcome, because a frame takes over a model's mesh, so some tests
 * depend on exactly when a frame is drawn.
 */
#include "support/windows/viewtest.h"

#include "kvnative/utils/comroot.h"

namespace kelvane::test {
namespace {

const Triangles kCube = box({-3, -3, kPlate}, {3, 3, kPlate + 6});

// Returns an int so that a failed check prints a number and not a character. The tests expect ids
// from 1 to 254.
int idOf(const ComPtr<iModel>& model)
{
    std::uint8_t id = 0;
    model->getModelId(&id);
    return id;
}

class ViewModels : public ViewTest {
protected:
    std::vector<ComPtr<iModel>> listModels()
    {
        SAFEARRAY* array = nullptr;
        EXPECT_EQ(view->ListModels(&array), S_OK);
        std::vector<ComPtr<iModel>> models;
        for (IUnknown* element : std::span(static_cast<IUnknown**>(array->pvData), array->rgsabound[0].cElements))
            models.push_back(win::queryInterface<iModel>(element));
        // The list is already safe to keep at this point, as each queryInterface result holds its
        // own reference and does not need the array.
        SafeArrayDestroy(array);
        return models;
    }

    float height()
    {
        // Starts at -1 so that a call that writes nothing cannot pass for a height of 0.
        float millimetres = -1;
        EXPECT_EQ(view->GetHeightFromBuildPlate(&millimetres), S_OK);
        return millimetres;
    }

    // The scheme's models are blue, and everything around them is grey.
    bool showsModelAt(Float3 point)
    {
        const Pixel pixel = frame().at(lens.pixelOf(point));
        return pixel.b > pixel.r + 40;
    }
};

TEST_F(ViewModels, AreDrawnAndMeasuredWhereTheyStandUntilTheyAreRemoved)
{
    EXPECT_EQ(modelsBounds(), Box{});
    EXPECT_EQ(height(), 0);

    const ComPtr<iModel> staying = addModel(kCube), moving = addModel(kCube);
    place(moving, Matrix::translation({15, 2, 4}));
    EXPECT_TRUE(showsModelAt({15, 2, kPlate + 7}));
    // The moved cube spans x 12 to 18, y -1 to 5 and z 4 to 10 above the plate; joined with the
    // one at the origin, this is the box.
    EXPECT_EQ(modelsBounds(), (Box{{-3, -3, kPlate}, {18, 5, kPlate + 10}}));
    EXPECT_EQ(height(), 10);

    EXPECT_EQ(view->RemoveModel(moving.get()), S_OK);
    EXPECT_EQ(view->RemoveModel(moving.get()), kNotFound);
    EXPECT_EQ(height(), 6);
    EXPECT_FALSE(showsModelAt({15, 2, kPlate + 7}));
    EXPECT_TRUE(showsModelAt({0, 0, kPlate + 3}));
    EXPECT_EQ(listModels(), std::vector{staying});

    EXPECT_EQ(view->AddModel(moving.get()), E_POINTER) << "the frame has taken its mesh";
    EXPECT_EQ(view->AddModel(app.get()), E_NOINTERFACE);
    EXPECT_EQ(listModels(), std::vector{staying});

    // The cube's top is now 14 mm under the plate, and the height stops at 0 instead of going to
    // -14.
    place(staying, Matrix::translation({0, 0, -20}));
    EXPECT_EQ(height(), 0) << "below the plate";
}

TEST_F(ViewModels, OneRemovedAndAddedAgainBeforeTheNextFrameStays)
{
    const ComPtr<iModel> model = addModel(kCube);
    place(model, Matrix::translation({15, 0, 0}));
    // The mesh is handed over here. No frame may be drawn between the removal and the adding
    // below, or the model could not be added again.
    drawFrame();
    ASSERT_EQ(view->RemoveModel(model.get()), S_OK);
    ASSERT_EQ(view->AddModel(model.get()), S_OK);

    EXPECT_TRUE(showsModelAt({0, 0, kPlate + 3}));
    // Adding it again starts from a fresh transform, so the model is back at the origin.
    EXPECT_FALSE(showsModelAt({15, 0, kPlate + 3}));
    std::uint32_t triangles = 0;
    EXPECT_EQ(model->getTriangleCount(&triangles), S_OK);
    EXPECT_EQ(triangles, 12u);
    EXPECT_EQ(model->setDisplayState(DisplayState::Selected), S_OK);
}

TEST_F(ViewModels, CopiesTakeTheLowestFreeIdsUntilNoneIsLeft)
{
    const ComPtr<iModel> model = addModel(kCube);
    place(model, Matrix::translation({10, 0, 0}));
    // Adding a model that is already in the view makes a copy, so the first and 253 copies fill
    // all 254 places.
    for (int copy = 0; copy < 253; ++copy)
        ASSERT_EQ(view->AddModel(model.get()), S_OK);
    EXPECT_EQ(view->AddModel(model.get()), kTooManyModels);
    EXPECT_TRUE(log.contains("Too many models in the scene"));

    const std::vector<ComPtr<iModel>> models = listModels();
    ASSERT_EQ(models.size(), 254u);
    EXPECT_EQ(models[0], model);
    EXPECT_EQ(idOf(models[253]), 254);
    // The original spans x 7 to 13. Only copies left at the origin can bring the minimum to -3.
    EXPECT_EQ(modelsBounds().min.x, -3) << "a copy does not take over the transform";

    EXPECT_EQ(view->RemoveModel(models[6].get()), S_OK);
    // Index 6 held id 7, now the only gap.
    EXPECT_EQ(idOf(addModel(kCube)), 7);
}

TEST_F(ViewModels, AutoPositionProposesAPlaceBesideTheOthersWithoutMovingTheModel)
{
    const ComPtr<iModel> first = addModel(kCube);
    place(first, Matrix::translation({1, 0, 0}));
    Matrix proposed;
    EXPECT_EQ(view->AutoPositionModel(first.get(), &proposed.rows[0].x, 2), S_OK);
    EXPECT_EQ(proposed, Matrix::translation({1, 0, 0})) << "alone, it stays";

    const ComPtr<iModel> second = addModel(kCube);
    EXPECT_EQ(view->AutoPositionModel(second.get(), &proposed.rows[0].x, 2), S_OK);
    // Two cubes 6 mm wide with a gap of 2 mm stand 8 mm apart, centre to centre.
    EXPECT_NEAR(length(proposed.rows[3].xyz() - Float3{1, 0, 0}), 6 + 2, 0.01);
    // Still x -2 to 4 and -3 to 3, together 7 mm: the proposal has not been applied.
    EXPECT_EQ(modelsBounds().size(), (Float3{7, 6, 6}));

    EXPECT_EQ(view->AutoPositionModel(loadModel(kCube).get(), &proposed.rows[0].x, 2), E_POINTER) << "not in the view";
}

} // namespace
} // namespace kelvane::test
