#include "kvnative/model/model.h"
#include "kvcore/crosssection/crosssection.h"
#include "support/scratchfolder.h"
#include "support/shapes.h"
#include "support/windows/hostobjects.h"

#include <clocale>

namespace kelvane::test {
namespace {

using win::CModel;

// A box in a scene, as a view would hold it.
class ModelInScene : public CoreTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(createInstance(model), S_OK);
        const std::string stl = binaryStl(box({-1, -2, -3}, {1, 2, 3}), "netfabb UNITS=INCH");
        ASSERT_EQ(model->Load(folder.write("box.stl", stl).c_str(), 0, nullptr), S_OK);
        node = scene.createNode(model->getMeshPtr()).get();
        node->modelId = 9;
        model->setSceneNode(scene.findNode(node->id));
    }

    HRESULT setTransform(const Matrix& matrix, BOOL check)
    {
        matrix.store(floats);
        return model->setTransform(floats, check);
    }

    ScratchFolder folder;
    Scene scene;
    SceneNode* node = nullptr;
    ComPtr<CModel> model;
    float floats[16] = {};
};

TEST_F(ModelInScene, CheckedTransformMustKeepItInTheBuildVolume)
{
    const Matrix atTheWall = Matrix::translation({23, 0, 5}), beyond = Matrix::translation({23.01f, 0, 5});
    ASSERT_EQ(setTransform(atTheWall, TRUE), S_OK);
    EXPECT_EQ(model->GetTransformedBounds(floats), S_OK);
    EXPECT_EQ((Box{Float3::load(floats), Float3::load(floats + 3)}), (Box{{22, -2, 2}, {24, 2, 8}}));
    EXPECT_EQ(model->getMaxHeight(floats), S_OK);
    EXPECT_EQ(floats[0], 8);

    scene.takeChanged();
    EXPECT_EQ(setTransform(beyond, TRUE), S_FALSE);
    EXPECT_EQ(node->localMatrix(), atTheWall);
    EXPECT_FALSE(scene.takeChanged());

    EXPECT_EQ(setTransform(beyond, FALSE), S_OK);
    EXPECT_TRUE(scene.takeChanged());
    float stored[16];
    EXPECT_EQ(model->getTransform(stored), S_OK);
    EXPECT_EQ(Matrix::load(stored), beyond);
}

TEST_F(ModelInScene, DropsOntoThePlate)
{
    ASSERT_EQ(setTransform(rotation({1, 1, 0}, 10), FALSE), S_OK);
    float lowest[3];
    EXPECT_EQ(model->getLowestPoint(floats, lowest), S_OK);
    EXPECT_EQ(Float3::load(lowest), (Float3{1, -2, -3}));
    node->setVisible(false);
    EXPECT_EQ(model->getLowestPoint(floats, lowest), E_INVALIDARG);

    ASSERT_EQ(model->DropOnBasePlate(), S_OK);
    EXPECT_EQ(model->GetTransformedBounds(floats), S_OK);
    EXPECT_NEAR(floats[2], -40, 1e-4);
    EXPECT_NEAR(floats[5], -34, 1e-4);
}

TEST_F(ModelInScene, DisplayStateChoosesTheMaterial)
{
    env.colors = {.model = {1}, .hover = {2}, .selected = {3}};
    for (const std::uint32_t state : {2, 1, 0}) {
        EXPECT_EQ(model->setDisplayState(DisplayState(state)), S_OK);
        EXPECT_EQ(node->material().emissive, state + 1);
        EXPECT_EQ(node->selected, state == 2);
    }
    EXPECT_EQ(model->setDisplayState(DisplayState(3)), E_INVALIDARG);
    EXPECT_EQ(node->changeCount(), 3u);
}

TEST_F(ModelInScene, CopySharesTheMeshButNotTheNode)
{
    ComPtr<CModel> copy;
    ASSERT_EQ(createInstance(copy), S_OK);
    ASSERT_EQ(copy->copyFrom(model.get()), S_OK);
    EXPECT_EQ(copy->getMeshPtr(), model->getMeshPtr());
    EXPECT_EQ(copy->getWideName(), model->getWideName());
    LoadInfo info;
    EXPECT_EQ(copy->getLoadInfo(&info.scale, &info.unit), S_OK);
    EXPECT_EQ(info.unit, LengthUnit::Inches);

    std::uint8_t id = 0;
    EXPECT_EQ(copy->getModelId(&id), E_POINTER);
    EXPECT_EQ(model->getModelId(&id), S_OK);
    EXPECT_EQ(id, 9);
}

TEST_F(ModelInScene, RemovedModelAnswersWithCodes)
{
    model->markRemoved();
    std::uint32_t count = 1;
    EXPECT_EQ(model->getTriangleCount(&count), S_FALSE);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(model->setDisplayState(DisplayState::Normal), S_FALSE);

    model->releaseMesh();
    HostWriteStream stream;
    for (const HRESULT code : {model->getCenterOfMass(floats), model->getLocalBounds(floats),
                               model->getLowestPoint(floats, floats), model->setTransform(floats, TRUE),
                               model->getMaxHeight(floats), model->DropOnBasePlate(), model->saveRaw(&stream, nullptr)})
        EXPECT_EQ(code, E_POINTER);
    EXPECT_EQ(model->GetTransformedBounds(floats), S_FALSE);

    scene.removeNode(*node);
    EXPECT_EQ(model->getTransform(floats), E_POINTER);
}

TEST_F(ModelInScene, TextIsReadAndWrittenWithFullStopsInAGermanHost)
{
    const Path file = folder.write("text.stl", textStl(box({0.5f, 0.25f, -1}, {1.5f, 2.75f, 1})));
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "German"));
    const HRESULT loaded = model->Load(file.c_str(), 0, nullptr);
    CrossSection section;
    MemoryStream svg;
    const Status cut = crossSectionAt(section, scene.root(), 0, false, &svg);
    std::setlocale(LC_NUMERIC, "C");

    ASSERT_EQ(loaded, S_OK);
    EXPECT_EQ(model->getMeshPtr()->bounds, (Box{{0.5f, 0.25f, -1}, {1.5f, 2.75f, 1}}));
    EXPECT_EQ(cut, kOk);
    EXPECT_NE(svg.bytes.find("-1.000000,-2.000000 "), std::string::npos);
}

} // namespace
} // namespace kelvane::test
