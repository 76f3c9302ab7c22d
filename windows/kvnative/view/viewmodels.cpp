/*
 * Keeps the view's models in a map under the id that their scene nodes carry. Removal has two
 * steps: RemoveModel hides the node and queues the model, and finishRemovals later frees the mesh
 * and the node. mutex_ guards the map and is taken before the RenderLock where both are needed.
 * The queue is changed under the RenderLock, which the caller of finishRemovals must hold, as that
 * takes no lock itself.
 */
#include "kvnative/view/viewmodels.h"

#include "kvcore/config/environment.h"
#include "kvcore/layout/layout.h"
#include "kvnative/model/model.h"
#include "kvnative/view/d3ddevice.h"

namespace kelvane::win {
namespace {

std::optional<LayoutItem> layoutItemOf(const iModelImpl* model)
{
    const auto node = model ? model->getSceneNode() : nullptr;
    if (!node)
        return std::nullopt;
    return LayoutItem{node->triangleMesh(), node->localMatrix()};
}

} // namespace

HRESULT ViewModels::AddModel(IUnknown* object)
{
    ComPtr<iModelImpl> model;
    KV_CHECK(object ? object->QueryInterface(iModelImpl::iid, model.putVoid()) : E_POINTER);

    const std::lock_guard lock(mutex_);
    // A model keeps one scene node, so adding the same object again puts in a copy with a node and
    // an id of its own.
    if (entryOf(model.get()) != models_.end()) {
        ComPtr<CModel> copy;
        KV_CHECK(createInstance(copy));
        KV_CHECK(copy->copyFrom(model.get()));
        model = copy;
    }

    const std::uint8_t id = lowestFreeId();
    if (id == kSupportsModelId) {
        logError("Too many models in the scene");
        return kTooManyModels;
    }
    // The map comes last, so a model without a mesh does not get into it.
    KV_CHECK(putInScene(*model, id));
    models_.emplace(id, std::move(model));
    return S_OK;
}

HRESULT ViewModels::putInScene(iModelImpl& model, std::uint8_t id)
{
    const RenderLock lock;
    const std::shared_ptr<ModelMesh> mesh = model.getMeshPtr();
    if (!mesh)
        return E_POINTER;
    // The model was removed and is being put back before finishRemovals ran. Left in the queue, it
    // would lose its mesh and its new node there.
    if (std::erase(removed_, ComPtr(&model)))
        removeNodeOf(model);

    const std::shared_ptr<SceneNode> node = scene_.createNode(mesh);
    node->setMaterial(environment().colors.model);
    node->modelId = id;
    model.setSceneNode(node);
    return S_OK;
}

HRESULT ViewModels::RemoveModel(IUnknown* object)
{
    if (!object)
        return E_POINTER;
    const ComPtr<iModelImpl> model = queryInterface<iModelImpl>(object);

    const std::lock_guard lock(mutex_);
    const auto entry = entryOf(model.get());
    if (entry == models_.end())
        return kNotFound;

    const RenderLock renderLock;
    removed_.push_back(model);
    // The id can be given out again from here on, although the old node keeps it until
    // finishRemovals; that node is hidden below.
    models_.erase(entry);
    model->markRemoved();
    if (const auto node = model->getSceneNode())
        node->setVisible(false);
    return S_OK;
}

void ViewModels::finishRemovals()
{
    for (const ComPtr<iModelImpl>& model : std::exchange(removed_, {})) {
        model->releaseMesh();
        removeNodeOf(*model);
    }
}

void ViewModels::removeNodeOf(const iModelImpl& model)
{
    if (const auto node = model.getSceneNode())
        scene_.removeNode(*node);
}

ViewModels::ModelMap::const_iterator ViewModels::entryOf(const iModelImpl* model) const
{
    return std::ranges::find(models_, model, [](const auto& entry) { return entry.second.get(); });
}

// With the first, second and fourth ids taken, this returns the third. The loop ends at
// kSupportsModelId at the latest, since AddModel refuses that id and so it is not in the map.
std::uint8_t ViewModels::lowestFreeId() const
{
    std::uint8_t id = kNoModelId + 1;
    while (models_.contains(id))
        ++id;
    return id;
}

std::vector<ComPtr<iModelImpl>> ViewModels::list() const
{
    const std::lock_guard lock(mutex_);
    // The copied references keep the models alive after the lock is released.
    std::vector<ComPtr<iModelImpl>> models;
    for (const auto& [id, model] : models_)
        models.push_back(model);
    return models;
}

ComPtr<iModelImpl> ViewModels::find(std::uint8_t id) const
{
    const std::lock_guard lock(mutex_);
    const auto entry = models_.find(id);
    return entry == models_.end() ? nullptr : entry->second;
}

HRESULT ViewModels::AutoPositionModel(iModel& model, float matrix[16], float spacing) const
{
    const std::lock_guard lock(mutex_);
    if (models_.size() <= 1) {
        KV_CHECK(model.getTransform(matrix));
        return S_OK;
    }

    const ComPtr<iModelImpl> moving = queryInterface<iModelImpl>(&model);
    std::optional<LayoutItem> item = layoutItemOf(moving.get());
    if (!item)
        return E_POINTER;

    // The model itself is left out, or it would be an obstacle to its own placement.
    std::vector<LayoutItem> others;
    for (const auto& [id, other] : models_)
        if (const auto obstacle = layoutItemOf(other.get()); obstacle && other != moving)
            others.push_back(*obstacle);

    KV_CHECK(Layout::autoTranslate(others, *item, {.spacing = spacing}));
    // The new place goes to the caller alone; the model is not moved here.
    item->transform.store(matrix);
    return S_OK;
}

HRESULT ViewModels::GetModelsBounds(Box& bounds) const
{
    const std::lock_guard lock(mutex_);
    // Without models the box stays as it is here. After a failure it covers the models before the
    // failing one.
    bounds = {};
    for (const auto& [id, model] : models_) {
        float corners[6];
        KV_CHECK(model->GetTransformedBounds(corners));
        bounds.add(Box::load(corners));
    }
    return S_OK;
}

HRESULT ViewModels::GetHeightFromBuildPlate(float& height) const
{
    const std::lock_guard lock(mutex_);
    const float plate = float(environment().geometry.buildSizeZ) / -2;
    // Starting at the plate makes the height 0 without models and keeps it from going negative.
    // With a build height of 200 the plate is at -100, and a model reaching -40 gives 60.
    float top = plate;
    for (const auto& [id, model] : models_) {
        float highest;
        KV_CHECK(model->getMaxHeight(&highest));
        top = std::max(top, highest);
    }
    height = top - plate;
    return S_OK;
}

} // namespace kelvane::win
