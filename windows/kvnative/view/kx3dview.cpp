/*
 * Implements the view's public methods as a thin layer that checks arguments and passes the work
 * on. The stage has the camera, the work area and the section, while models, supports and cursor
 * are handled by members of their own. Create must succeed before the rest is used, because it
 * makes the device that the stage, the slicing tasks and loaded layers are given. Most methods are
 * function try blocks closed by KV_GUARD, which supplies the handlers, so exceptions are dealt
 * with at this boundary.
 */
#include "kvnative/view/kx3dview.h"

#include "kvnative/api/kx3dapp.h"
#include "kvnative/slicing/layers.h"
#include "kvnative/slicing/slicingtask.h"
#include "kvnative/utils/streamwrappers.h"

namespace kelvane::win {
namespace {

// A host's slider hides the section by going a little past either end.
constexpr double kSliceRange = 1.02;

// Sizes are used in single precision, where they must still be finite and positive.
bool isUsableSize(Double3 size)
{
    // The test follows the conversion because a good double can turn bad: 1e-60 becomes 0 and 1e60
    // becomes infinite. FLT_MIN also turns away denormal sizes.
    const Float3 narrow = size.as<float>();
    return isFinite(narrow) && std::min({narrow.x, narrow.y, narrow.z}) >= FLT_MIN;
}

bool isSupportedAntiAliasing(std::uint8_t factor)
{
    return factor == 1 || factor == 4 || factor == 8 || factor == 16;
}

} // namespace

HRESULT Kx3dView::Create(HWND focusWindow, const ViewSettings& settings, std::shared_ptr<TriangleMesh> platform)
{
    if (!platform)
        return KV_FAIL(E_POINTER);
    settings_ = settings;
    // The device comes first, since the stage is created with gpu() and the sample setting.
    KV_CHECK(InitDevice(focusWindow, settings.sampleCount));
    KV_CHECK(stage_.Create(gpu(), multisampled(), std::move(platform)));
    KV_CHECK(cursor_.Create());
    setCrossSectionTimeout(settings.crossSectionTimeout);
    logViewCreated();
    return S_OK;
}

Kx3dView::~Kx3dView()
{
    // Its GPU buffer would keep this view's device alive.
    if (Kx3DApp* app = application())
        app->baseMesh.reset();
}

void Kx3dView::updateScene()
{
    models_.finishRemovals();
    stage_.updateShadow();
}

HRESULT Kx3dView::GetMatrices(float world[16], float view[16], float projection[16])
try {
    if (!world || !view || !projection)
        return E_POINTER;
    // One copy of the camera serves all three results, so they belong to the same state.
    const Camera camera = stage_.camera();
    camera.world.store(world);
    camera.view.store(view);
    camera.projection.store(projection);
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::SetMatrices(const float world[16], const float view[16], const float projection[16])
try {
    if (!world || !view || !projection)
        return E_POINTER;
    stage_.setCamera(Matrix::load(world), Matrix::load(view), Matrix::load(projection));
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::ListModels(SAFEARRAY** models)
try {
    if (!models)
        return E_POINTER;
    // A local list, so that detaching its pointers below does not empty anything the view keeps.
    std::vector<ComPtr<iModelImpl>> list = models_.list();
    *models = SafeArrayCreateVector(VT_UNKNOWN, 0, ULONG(list.size()));
    if (!*models)
        return KV_FAIL(E_OUTOFMEMORY);
    // Each detached pointer hands its reference to the array, whose destruction releases it.
    // Writing to pvData directly adds no second reference, as SafeArrayPutElement would.
    std::ranges::transform(list, static_cast<IUnknown**>((*models)->pvData), &ComPtr<iModelImpl>::detach);
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::AddModel(IUnknown* model)
try {
    return models_.AddModel(model);
}
KV_GUARD

HRESULT Kx3dView::RemoveModel(IUnknown* model)
try {
    return models_.RemoveModel(model);
}
KV_GUARD

HRESULT Kx3dView::AutoPositionModel(iModel* model, float matrix[16], float spacing)
try {
    return model && matrix ? models_.AutoPositionModel(*model, matrix, spacing) : E_POINTER;
}
KV_GUARD

HRESULT Kx3dView::SetWorkAreaSize(const double size[3])
try {
    if (!size)
        return E_POINTER;
    // Checked before the stage is touched, so a refused size leaves the present one in force.
    if (!isUsableSize(Double3::load(size)))
        return KV_FAIL(E_INVALIDARG);
    stage_.setWorkAreaSize(Double3::load(size));
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::GetModelsBounds(std::uint8_t flags, float bounds[6])
try {
    if (!bounds)
        return E_POINTER;
    Box box;
    KV_PROPAGATE(models_.GetModelsBounds(box));
    if (flags & kBoundsWithSupports)
        box.add(supports_.bounds());
    // Written at the very end, so that a failed query leaves the caller's array as it was.
    box.store(bounds);
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::GetHeightFromBuildPlate(float* height)
try {
    return height ? models_.GetHeightFromBuildPlate(*height) : E_POINTER;
}
KV_GUARD

HRESULT Kx3dView::ShowSlice(float position, BOOL flip, iWriteStream* svg)
try {
    // NaN needs its own test, as it compares false with any limit and would slip through. A
    // position of 0.5 shows a section, 1.01 hides it with S_FALSE, and 1.05 is refused.
    if (std::isnan(position) || std::abs(position) > kSliceRange)
        return kOutOfRange;
    if (std::abs(position) > 1) {
        stage_.hideSection();
        return S_FALSE;
    }

    logDebug("Kx3dView::ShowSlice( %.*f )", 23, position);
    // The optional lives outside the call, so the wrapper lasts until showSection returns. Without
    // `svg` it stays empty and a null pointer is passed.
    std::optional<CWriteStreamWrapper> stream;
    KV_CHECK(stage_.showSection(position, flip, svg ? &stream.emplace(svg) : nullptr));
    return S_OK;
}
KV_GUARD

HRESULT Kx3dView::SetPickCallback(PickCallback callback)
{
    cursor_.setCallback(callback);
    return S_OK;
}

HRESULT Kx3dView::SetMousePosition(const POINT* position)
try {
    // Receives a result of moveTo that this method does not report.
    std::uint8_t pickedId;
    return position ? cursor_.moveTo({position->x, position->y}, pickedId) : E_POINTER;
}
KV_GUARD

HRESULT Kx3dView::StartSlicing(const SlicingParameters* parameters, ProgressCallback progress, iTaskSink* sink,
                               ITask** task)
try {
    if (!parameters || !task)
        return E_POINTER;
    *task = nullptr;
    // In developer mode other factors pass too, so code further on cannot count on these four
    // values.
    if (!isSupportedAntiAliasing(parameters->downsampleMode) && !environment().developerMode) {
        logError("Unsupported anti-aliasing factor %i", parameters->downsampleMode);
        return E_INVALIDARG;
    }

    ComPtr<CSlicingTask> slicing;
    KV_CHECK(createInstance(slicing));
    // The device, the supports and the models are all handed over before start, so the task begins
    // with its full input.
    slicing->attach(device9(), supports_.searchedContext());
    addModelsTo(*slicing);
    // The task is given out after a successful start. On failure the local pointer releases it,
    // and the caller keeps the null stored above.
    KV_CHECK(slicing->start(*parameters, progress, sink));
    *task = slicing.detach();
    return S_OK;
}
KV_GUARD

void Kx3dView::addModelsTo(CSlicingTask& task) const
{
    for (const ComPtr<iModelImpl>& model : models_.list())
        task.addModel(model.get());
}

HRESULT Kx3dView::loadLayers(iLayersArchive* archive, iLayers** layers)
try {
    if (!archive || !layers)
        return E_POINTER;
    *layers = nullptr;
    ComPtr<CLayers> loaded;
    KV_CHECK(createInstance(loaded));
    // As with slicing, the caller receives the object only once it has loaded completely; until
    // then the local pointer owns it.
    KV_CHECK(loaded->load(device9(), archive));
    *layers = loaded.detach();
    return S_OK;
}
KV_GUARD

} // namespace kelvane::win
