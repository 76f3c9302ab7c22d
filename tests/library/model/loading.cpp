/*
 * Loads models through the application, without a view, and checks their measures, names, log
 * lines and error codes. Nearly all tests start from the same box with its lid missing, so the
 * triangle count tells whether a load repaired the mesh: 10 as stored, 14 once closed. Files are
 * written to a scratch folder, while raw models and the base platform come from streams in memory.
 */
#include "support/progresslog.h"
#include "support/scratchfolder.h"
#include "support/shapes.h"
#include "support/windows/library.h"

#include <kelvane/model.h>

#include <oleauto.h>

namespace kelvane::test {
namespace {

class Models : public ApplicationTest {
protected:
    ScratchFolder folder;
    ComPtr<iModel> model;
};

std::wstring nameOf(iModel& model)
{
    // getName() receives a string that already exists and has to replace it. The caller owns the
    // result and frees it.
    BSTR name = SysAllocString(L"to be replaced");
    EXPECT_EQ(model.getName(&name), S_OK);
    const std::wstring copy(name, SysStringLen(name));
    SysFreeString(name);
    return copy;
}

std::uint32_t triangleCountOf(iModel& model)
{
    std::uint32_t count = 0;
    EXPECT_EQ(model.getTriangleCount(&count), S_OK);
    return count;
}

void expectMeasuresOfTheBox(iModel& model)
{
    float values[6];
    EXPECT_EQ(model.getLocalBounds(values), S_OK);
    // Compared exactly, since these coordinates are all representable as floats. The centre is
    // computed, so it gets a tolerance.
    EXPECT_EQ((Box{Float3::load(values), Float3::load(values + 3)}), (Box{{1, 2, 3}, {5, 8, 4.5f}}));
    EXPECT_EQ(model.getCenterOfMass(values), S_OK);
    // The middle of the box, for example (3 + 4.5) / 2 = 3.75 in z. It holds only for a closed
    // box, so this suits repaired models.
    EXPECT_LT(length(Float3::load(values) - Float3{3, 5, 3.75f}), 1e-5f);
}

Triangles boxWithoutLid()
{
    const Triangles closed = box({1, 2, 3}, {5, 8, 4.5f});
    // A closed box has 12 triangles, and without the last two a rectangular hole is left.
    return {closed.begin(), closed.end() - 2};
}

TEST_F(Models, StlIsRepairedAndMeasured)
{
    const std::pair<std::string, LengthUnit> files[] = {
        {binaryStl(boxWithoutLid(), "netfabb UNITS=MM"), LengthUnit::Millimetres},
        {textStl(boxWithoutLid()), LengthUnit::Unknown}};
    for (const auto& [bytes, expectedUnit] : files) {
        const Path path = folder.write("box.stl", bytes);
        const ProgressLog progress;
        ASSERT_EQ(app->loadModel(path.c_str(), 0, ProgressLog::callback, model.put()), S_OK);

        EXPECT_EQ(nameOf(*model), path);
        // The repair adds four triangles to the ten in the file, not the two that were taken away.
        EXPECT_EQ(triangleCountOf(*model), 14u);
        expectMeasuresOfTheBox(*model);
        double scale = 0;
        LengthUnit unit;
        EXPECT_EQ(model->getLoadInfo(&scale, &unit), S_OK);
        EXPECT_TRUE(scale == 1 && unit == expectedUnit);
        EXPECT_FALSE(progress.fractions.empty());

        ASSERT_EQ(app->loadModel(path.c_str(), kLoadWithoutRepair, nullptr, model.put()), S_OK);
        EXPECT_EQ(triangleCountOf(*model), 10u);
    }
    // One line for each file's repaired load. The loads without repair report another count.
    EXPECT_EQ(log.count("box.stl, 14 triangles"), 2);
}

TEST_F(Models, RawFileBringsTheSameModelBack)
{
    ASSERT_EQ(app->loadModel(folder.write("box.stl", binaryStl(boxWithoutLid())).c_str(), 0, nullptr, model.put()),
              S_OK);
    HostWriteStream saved, savedAgain;
    ASSERT_EQ(model->saveRaw(&saved, nullptr), S_OK);
    // 16 + 42 * 20 = 856 bytes, with three corners for each of the 14 repaired triangles.
    EXPECT_EQ(saved.memory.bytes.size(), 16u + 14 * 3 * (16 + 4));

    HostReadStream stored(saved.memory.bytes);
    ASSERT_EQ(app->loadRawModel(&stored, L"W\u00FCrfel", nullptr, model.put()), S_OK);
    EXPECT_EQ(nameOf(*model), L"W\u00FCrfel");
    // The name goes in as UTF-16 and appears in the log as UTF-8, where the umlaut takes two
    // bytes.
    EXPECT_TRUE(log.contains("Loaded a mesh from W\xC3\xBCrfel, 14 triangles"));
    expectMeasuresOfTheBox(*model);
    ASSERT_EQ(model->saveRaw(&savedAgain, nullptr), S_OK);
    // Saving what was loaded must give the same bytes, so nothing is lost or repaired a second
    // time.
    EXPECT_EQ(savedAgain.memory.bytes, saved.memory.bytes);
}

TEST_F(Models, FailedLoadGivesItsCodeAndNoModel)
{
    const Path missing = appendPath(folder.path(), "missing.stl");
    EXPECT_EQ(app->loadModel(missing.c_str(), 0, nullptr, model.put()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(log.hasFailure("Load"));

    EXPECT_EQ(app->loadModel(folder.write("empty.stl", textStl({})).c_str(), 0, nullptr, model.put()), kInvalidMesh);
    EXPECT_TRUE(log.hasFailure("loadImpl"));

    HostReadStream boastful;
    // The stream announces far more than it holds, and the load has to end with the end-of-file
    // code.
    appendBytes(boastful.memory.bytes, 16, 1, 0xF0000000, 12);
    EXPECT_EQ(app->loadRawModel(&boastful, L"", nullptr, model.put()), kEndOfFile);
    // Checked after all three failures, so none of them may have left a model behind.
    EXPECT_FALSE(model);
}

TEST_F(Models, OutsideAViewAModelHasNoPlace)
{
    ASSERT_EQ(app->loadModel(folder.write("box.stl", binaryStl(boxWithoutLid())).c_str(), 0, nullptr, model.put()),
              S_OK);
    float floats[16] = {};
    std::uint8_t id;
    // The calls up to getModelId() fail because they need a view. The last three fail for their
    // null arguments, with the same code.
    for (const HRESULT code :
         {model->getTransform(floats), model->getWorldTransform(floats), model->setTransform(floats, FALSE),
          model->getLowestPoint(floats, floats), model->setDisplayState(DisplayState::Hovered),
          model->DropOnBasePlate(), model->getModelId(&id), model->getName(nullptr), model->getLocalBounds(nullptr),
          model->saveRaw(nullptr, nullptr)})
        EXPECT_EQ(code, E_POINTER);

    // The exception: asking for the bounds is no error here, but S_FALSE and an empty box say that
    // there are none.
    EXPECT_EQ(model->GetTransformedBounds(floats), S_FALSE);
    EXPECT_EQ((Box{Float3::load(floats), Float3::load(floats + 3)}), Box());
}

TEST_F(Models, BasePlatformLoadsWithoutRepair)
{
    HostReadStream platform(binaryStl(boxWithoutLid())), truncated(binaryStl({}));
    EXPECT_EQ(app->loadBaseModel(&platform), S_OK);
    // Still 10 triangles, so the hole was left open.
    EXPECT_TRUE(log.contains("Loaded base platform model, 10 triangles"));
    // A binary file without triangles counts as truncated here, whereas an empty text file given
    // to loadModel() is an invalid mesh.
    EXPECT_EQ(app->loadBaseModel(&truncated), kTruncatedInput);
    EXPECT_TRUE(log.hasFailure("loadBaseModel"));
}

} // namespace
} // namespace kelvane::test
