// A console host that takes one model from its STL file to the layers of a print job:
//
//     host [MODEL.stl [FOLDER]]
//
// The results go to FOLDER, by default "out". Read `run` first: it shows the order of the calls.
#include "hostobjects.h"
#include "picture.h"
#include "printer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <d3d9.h>

using namespace kelvane;

namespace {

// The origin of the coordinates is the middle of the build volume, so with a height of 80 the
// plate lies at z = -40.
constexpr float kPlate = -kBuildSize[2] / 2;

struct Bounds {
    float corners[6]; // the minimum, then the maximum

    float bottom() const { return corners[2]; }
    float size(int axis) const { return corners[3 + axis] - corners[axis]; }
    float middle(int axis) const { return corners[axis] + size(axis) / 2; }
};

void KELVANE_CALL showProgress(double)
{
    // The dot shows at once only because wmain turns off the buffering of stdout.
    std::putchar('.');
}

// Does one of the long steps, on a line of its own.
template <class Work>
void step(const std::string& doing, const Work& work)
{
    std::printf("%s ", doing.c_str());
    const auto start = std::chrono::steady_clock::now();
    const HRESULT code = work();
    std::printf(" %.2f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Checked only after the time is printed, so that the line of dots is finished before an
    // exception leaves. The label also serves in the error text, as in "could not slice: ...".
    check(code, doing);
}

// A host with a user interface would go on with its work and hear from the sink; this one waits.
template <class Result, class Start>
ComPtr<Result> runTask(const std::string& doing, const Start& start)
{
    ComPtr<Result> result;
    step(doing, [&] {
        const auto sink = make<TaskSink>();
        ComPtr<ITask> task;
        // A task that was refused at the start must not be waited for: the wait ends only when the
        // sink is called.
        if (const HRESULT refused = start(sink.Get(), task.GetAddressOf()); FAILED(refused))
            return refused;
        const TaskSink::Outcome outcome = sink->wait();
        // A result takes precedence over the code and is queried for the interface that the caller
        // wants. Without one the code decides: a failure throws in `step`, while a success leaves
        // the returned pointer null, which callers must expect.
        return outcome.result ? outcome.result->QueryInterface(Result::iid, &result) : outcome.code;
    });
    return result;
}

ComPtr<iRenderView> openView(iKx3DApp* app, const fs::path& assets)
{
    ComPtr<iRenderView> view;
    // Never made visible; it only supplies the window handle that the view asks for. The size of
    // the picture comes from SetPixelSize in `saveView`, not from these 16 pixels.
    const HWND window = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    check(app->loadBaseModel(make<FileReader>(assets / "platform.stl").Get()), "load the base platform");
    check(app->createRenderView(window, &view), "create the 3D view");
    check(view->SetWorkAreaSize(kBuildSize), "set the build volume");
    return view;
}

// Hangs the model over the middle of the plate, with room round it for the feet of its supports.
Bounds place(iModel* model)
{
    Bounds box;
    check(model->getLocalBounds(box.corners), "measure the model");
    float scale = 1;
    // The tightest axis decides, and the scale never exceeds 1. A cube of 100 mm gives 0.44, 0.23
    // and 0.76, so it shrinks to 23 %. An axis of zero extent divides to infinity and leaves the
    // scale alone.
    for (int axis = 0; axis < 3; ++axis)
        scale = std::min(scale, (float(kBuildSize[axis]) - kLift) / box.size(axis));
    if (scale < 1)
        std::printf("The model is too large for this printer and is scaled to %.3g %%.\n", 100 * scale);

    // Scaling happens about the model's own origin, so the shift has to use scaled values. With
    // scale 0.5 and a bottom at 10, z is -40 + 4 - 5 = -41, which brings the bottom from 5 to -36,
    // that is kLift above the plate.
    const float x = -scale * box.middle(0), y = -scale * box.middle(1), z = kPlate + kLift - scale * box.bottom();
    // Laid out for row vectors: the translation stands in the last row.
    const float transform[4][4] = {{scale, 0, 0, 0}, {0, scale, 0, 0}, {0, 0, scale, 0}, {x, y, z, 1}};
    check(model->setTransform(transform[0], FALSE), "place the model");
    // The box is measured again because callers need it in build coordinates; until here it held
    // the model's own.
    check(model->GetTransformedBounds(box.corners), "measure the model");
    return box;
}

void support(iRenderView* view, const fs::path& out)
{
    const auto areas = runTask<iUnsupportedSet>("find unsupported areas", [&](iTaskSink* sink, ITask** task) {
        return view->FindUnsupportedAsync(&kSupports, nullptr, showProgress, sink, task);
    });
    // The search can succeed without a result, and then there is nothing to grow supports from or
    // to tint.
    if (!areas)
        return;
    const auto supports = runTask<iSupportsSet>("grow supports", [&](iTaskSink* sink, ITask** task) {
        return view->BuildSupportsAsync(areas.Get(), nullptr, 0, showProgress, sink, task);
    });
    check(view->BasePlateLattice(&kLattice), "build the lattice");
    check(view->RefreshSupports(), "show the supports");
    check(view->ShowUnsupported(areas.Get()), "tint the unsupported areas");

    std::uint32_t written;
    check(supports->savePoints(make<FileWriter>(out / "supports.points").Get(), kSaveEveryModel, &written),
          "save the support points");
}

// The camera sees the build volume scaled so that its height runs from -1 to 1.
void saveView(const Engine& engine, iRenderView* view, const Bounds& model, const fs::path& path)
{
    constexpr std::uint32_t kWidth = 1280, kHeight = 800;
    constexpr float kUnit = 2 / kBuildSize[2];
    // A small model counts as 30 mm tall, which keeps the camera from coming too close. For a
    // model of 30 mm, top is 34 and distance 34 * 2.85 * 0.025, about 2.42.
    const float top = kLift + model.size(2), distance = std::max(top, 30.0f) * 2.85f * kUnit;
    const float at[3] = {0, 0, (kPlate + 0.32f * top) * kUnit}, up[3] = {0, 0, 1};
    // The three factors form a vector of length close to 1, so `distance` is nearly the true
    // distance from eye to target. `place` limits top to about 80 mm, hence 5.7 units, well inside
    // the depth range of 0.1 to 20.
    const float eye[3] = {0.33f * distance, 0.9f * distance, at[2] + 0.28f * distance};
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, camera[16], projection[16];
    engine.matrixLookAtLH(eye, at, up, camera);
    engine.matrixPerspectiveFovLH(0.55f, float(kWidth) / kHeight, 0.1f, 20, projection);

    std::uint32_t state;
    IDirect3DSurface9* frame = nullptr; // only lent
    check(view->SetPixelSize(kWidth, kHeight), "size the view");
    check(view->SetMatrices(world, camera, projection), "aim the camera");
    check(view->BeginRender(), "draw a frame");
    check(view->GetFrame(&state), "fetch the frame");
    check(view->GetBackBuffer(&frame), "get the view's surface");
    savePicture(frame, 0x1B2028, path);
}

void saveProjectorPicture(iLayers* layers, std::int32_t layer, const fs::path& path)
{
    ComPtr<iLayersView> projector;
    ComPtr<IDirect3DSurface9> surface;
    check(layers->getView(TRUE, &projector), "get the projector's view");
    check(projector->previewLayer(layer, 0), "draw a layer");
    check(projector->getSurface(&surface), "get the projector's surface");
    savePicture(surface.Get(), 0x000000, path);
}

void run(const fs::path& assets, const fs::path& modelFile, const fs::path& out)
{
    // Must stay the first local: locals are destroyed in reverse order, so every pointer below is
    // released before the library is unloaded, also when an exception passes through.
    const Engine engine;
    ComPtr<iKx3DApp> app;
    // Has to come before `openView`, because creating a view requires a sink to fetch the label
    // images from. Level 1 admits errors and warnings, the two words that ConsoleLog prints.
    engine.initLogger(make<ConsoleLog>(assets).Get(), 1);
    check(engine.createApplication(make<FileReader>(assets / "view.xml").Get(), kProjector, FALSE, &app),
          "create the application");
    const ComPtr<iRenderView> view = openView(app.Get(), assets);

    ComPtr<iModel> model;
    step("load " + modelFile.filename().string(),
         [&] { return app->loadModel(modelFile.c_str(), 0, showProgress, &model); });
    check(view->AddModel(model.Get()), "add the model");
    const Bounds box = place(model.Get());

    fs::create_directories(out);
    support(view.Get(), out);
    saveView(engine, view.Get(), box, out / "view.png");

    const auto layers = runTask<iLayers>("slice", [&](iTaskSink* sink, ITask** task) {
        return view->StartSlicing(&kSlicing, showProgress, sink, task);
    });
    const auto archive = make<FolderArchive>(out / "layers");
    // Saving before this step would give E_BOUNDS, as the archive receives compressed frames.
    step("compress the layers", [&] { return layers->kompress(showProgress); });
    check(layers->save(archive.Get(), 0, 0), "save the layers");

    LayersHeader header;
    check(layers->getInfo(&header), "describe the layers");
    // Two fifths up the model, in build coordinates. A model of 30 mm has its bottom at -36, so
    // the cut lies at -24: ShowSlice gets -24 / 40 = -0.6, and the projector the layer offsetZ -
    // 480.
    const float cut = box.bottom() + 0.4f * box.size(2);
    check(view->ShowSlice(cut / -kPlate, FALSE, make<FileWriter>(out / "section.svg").Get()), "cut a cross-section");
    saveProjectorPicture(layers.Get(), header.offsetZ + std::lround(cut * kLayersPerMm), out / "projector.png");

    std::uint32_t triangles;
    check(model->getTriangleCount(&triangles), "count the triangles");
    std::printf("\n%u triangles, %.1f x %.1f x %.1f mm; %d layers of %u microns in %d frames, %.1f MB\n", triangles,
                box.size(0), box.size(1), box.size(2), header.maxZ - header.minZ, header.layerMicrons, archive->frames,
                archive->bytes / 1e6);
    std::printf("In %s: view.png, section.svg, projector.png, supports.points and layers\n", out.string().c_str());
}

} // namespace

int wmain(int count, wchar_t** arguments)
try {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Needed on this thread by `savePicture`, which creates its imaging factory through COM.
    check(CoInitializeEx(nullptr, COINIT_MULTITHREADED), "start COM");
    wchar_t program[MAX_PATH] = {};
    // One element less than the array holds, so the zero at its end survives even if the path is
    // cut short.
    GetModuleFileNameW(nullptr, program, MAX_PATH - 1);
    // The assets are sought beside the program, whereas a relative output folder starts from the
    // current directory.
    const fs::path assets = fs::path(program).parent_path() / "assets";
    run(assets, count > 1 ? fs::path(arguments[1]) : assets / "sample.stl", count > 2 ? arguments[2] : L"out");
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "error: %s\n", error.what());
    return 1;
}
