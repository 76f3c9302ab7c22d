#include "support/windows/viewtest.h"

#include "kvcore/utils/text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kelvane::test {
namespace {

std::string readAsset(const std::string& name)
{
    std::ifstream file(KELVANE_HOST_ASSETS + name, std::ios::binary);
    EXPECT_TRUE(file) << name << " is missing";
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string currentTestName()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? test->name() : "frame";
    std::ranges::replace(name, '/', '-');
    return name;
}

} // namespace

HostView::HostView(Host& host) : host_(host)
{
    for (const char* name : {"side-labels.png", "height-labels.png"})
        host.log.resources[name] = readAsset(name);
}

void HostView::loadBasePlatform()
{
    HostReadStream stl(binaryStl(box({0, 0, 0}, {56, 35, 6})));
    EXPECT_EQ(host_.app->loadBaseModel(&stl), S_OK);
}

void HostView::openView()
{
    view.reset();
    loadBasePlatform();
    ASSERT_EQ(host_.app->createRenderView(window, view.put()), S_OK);
    look(Lens::perspective(kFrameSize, {0, -90, kPlate + 50}, {0, 0, kPlate + 5}));
}

ComPtr<iModel> HostView::loadModel(const Triangles& triangles)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / formatString("kelvane-model-%lu.stl", GetCurrentProcessId());
    std::ofstream(path, std::ios::binary) << binaryStl(triangles);

    ComPtr<iModel> model;
    EXPECT_EQ(host_.app->loadModel(path.c_str(), 0, nullptr, model.put()), S_OK);
    std::filesystem::remove(path);
    return model;
}

ComPtr<iModel> HostView::addModel(const Triangles& triangles)
{
    ComPtr<iModel> model = loadModel(triangles);
    EXPECT_EQ(view->AddModel(model.get()), S_OK);
    return model;
}

void HostView::place(const ComPtr<iModel>& model, const Matrix& transform)
{
    EXPECT_EQ(model->setTransform(&transform.rows[0].x, FALSE), S_OK);
}

Box HostView::modelsBounds(std::uint8_t flags)
{
    float corners[6] = {};
    EXPECT_EQ(view->GetModelsBounds(flags, corners), S_OK);
    return {Float3::load(corners), Float3::load(corners + 3)};
}

void HostView::look(const Lens& through)
{
    lens = through;
    EXPECT_EQ(view->SetPixelSize(lens.size.x, lens.size.y), S_OK);
    EXPECT_EQ(view->SetMatrices(&lens.world.rows[0].x, &lens.view.rows[0].x, &lens.projection.rows[0].x), S_OK);
}

void HostView::drawFrame()
{
    std::uint32_t state;
    EXPECT_EQ(view->BeginRender(), S_OK);
    EXPECT_EQ(view->GetFrame(&state), S_OK);
}

Picture HostView::frame()
{
    drawFrame();
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(view->GetBackBuffer(&surface), S_OK);
    Picture picture = Picture::read(surface);
    if (const char* folder = std::getenv("KELVANE_PICTURES"))
        picture.save(formatString("%s/%s-%i.png", folder, currentTestName().c_str(), ++picturesSaved_));
    return picture;
}

POINT HostView::hoverOver(Float3 point)
{
    const Int2 pixel = lens.pixelOf(point);
    const POINT position{pixel.x, pixel.y};
    EXPECT_EQ(view->SetMousePosition(&position), S_OK);
    return position;
}

TaskOutcome<iLayers> HostView::slice(const SlicingParameters& parameters, ProgressCallback progress)
{
    return runTask<iLayers>(
        [&](iTaskSink* sink, ITask** task) { return view->StartSlicing(&parameters, progress, sink, task); });
}

TaskOutcome<iUnsupportedSet> HostView::findUnsupported(const SupportsParameters& parameters)
{
    return runTask<iUnsupportedSet>([&](iTaskSink* sink, ITask** task) {
        return view->FindUnsupportedAsync(&parameters, nullptr, nullptr, sink, task);
    });
}

TaskOutcome<iSupportsSet> HostView::buildSupports(iUnsupportedSet* areas, std::vector<std::uint8_t> skippedModelIds)
{
    return runTask<iSupportsSet>([&](iTaskSink* sink, ITask** task) {
        return view->BuildSupportsAsync(areas, skippedModelIds.data(), std::int32_t(skippedModelIds.size()), nullptr,
                                        sink, task);
    });
}

ComPtr<iSupportsSet> HostView::growSupports(const SupportsParameters& parameters)
{
    const auto [found, areas] = findUnsupported(parameters);
    EXPECT_EQ(found, S_OK);
    const auto [built, supports] = buildSupports(areas.get());
    EXPECT_EQ(built, S_OK);
    EXPECT_EQ(view->RefreshSupports(), S_OK);
    return supports;
}

std::string HostView::savePoints()
{
    ComPtr<iSupportsSet> supports;
    HostWriteStream file;
    std::uint32_t written = 0;
    EXPECT_EQ(view->getSupports(supports.put()), S_OK);
    EXPECT_EQ(supports->savePoints(&file, kSaveEveryModel, &written), S_OK);
    EXPECT_EQ(written, 1u);
    return file.memory.bytes;
}

void ViewTest::start(const std::string& configuration, bool developerMode)
{
    ASSERT_EQ(createApplication(configuration, {1920, 1080}, developerMode), S_OK);
    openView();
}

} // namespace kelvane::test
