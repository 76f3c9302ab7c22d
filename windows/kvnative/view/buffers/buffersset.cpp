/*
 * Gathers what a frame draws by walking the scene, which reports its visuals to OnVisual. The
 * plate, models and supports are resolved to their own GPU buffers during the walk, while lines,
 * cross-section and preview are collected as nodes and merged after it. Constants of the plate and
 * of models are written as they are met; those of the shared groups have to wait for the end of
 * the walk, because they depend on what it found.
 */
#include "kvnative/view/buffers/buffersset.h"

#include "kvcore/config/environment.h"
#include "kvnative/view/buffers/gpubufferinterop.h"

namespace kelvane::win {

HRESULT BuffersSet::sync(Scene& scene, const Matrix& world)
{
    // Starts from nothing, so that a node hidden or removed since the last walk drops out and the
    // set's share of its buffer is given up.
    found_ = {};
    scene.traverse(*this, world);
    updateSharedConstants(scene.root().worldMatrix());
    return buildFinish();
}

void BuffersSet::syncSupportBuffers(std::span<const std::shared_ptr<VisualElement>> meshes)
{
    // An empty list still counts as given: the optional is set, so the scene's own supports stay
    // hidden.
    givenSupports_.emplace();
    for (const auto& mesh : meshes)
        if (mesh && mesh->visualKind == VisualKind::Supports)
            appendSupportBuffer(*givenSupports_, *mesh);
}

void BuffersSet::OnVisual(const Matrix& world, SceneNode& node, bool visible)
{
    const VisualKind kind = node.drawable->visualKind;
    // These kinds are collected even when hidden. The merged buffer notes visibility per entry, so
    // its list of nodes stays the same and toggling one causes no upload.
    if (kind == VisualKind::WorkArea)
        found_.lines.push_back(&node);
    else if (kind == VisualKind::SectionLines || kind == VisualKind::SectionFill)
        found_.crossSection.push_back(&node);
    else if (!visible)
        return;
    else if (kind == VisualKind::BasePlatform)
        addBasePlate(world, node);
    else if (kind == VisualKind::Model)
        addModel(world, node);
    else if (kind == VisualKind::Supports)
        addSupport(node);
    else if (isTipsOnly(kind))
        found_.preview.assign(1, &node);
}

void BuffersSet::addBasePlate(const Matrix& world, const SceneNode& node)
{
    found_.basePlate = gpuBufferOn(gpu_.device.get(), *node.drawable);
    constants_.update(gpu_.context.get(), SharedConstants::BasePlate, world, node.material());
}

void BuffersSet::addModel(const Matrix& world, const SceneNode& node)
{
    auto buffer = std::static_pointer_cast<const CModelBuffer>(gpuBufferOn(gpu_.device.get(), *node.drawable));
    if (!buffer)
        return logWarning("Model without a GPU buffer");
    // A model whose constants could not be created comes back as null and is left out of this
    // frame.
    if (ID3D11Buffer* constants = constants_.updateModel(gpu_.context.get(), node.id, world, node.material()))
        found_.models.push_back({std::move(buffer), constants, node.modelId, node.selected});
}

void BuffersSet::addSupport(const SceneNode& node)
{
    // All supports are drawn alike, as the first of them.
    if (!found_.supportsMaterial)
        found_.supportsMaterial = node.material();
    // While given meshes stand in for the scene's supports, the scene still supplies the material,
    // but its buffers are not gathered.
    if (!givenSupports_)
        appendSupportBuffer(found_.supports, *node.drawable);
}

void BuffersSet::appendSupportBuffer(SupportBuffers& buffers, VisualElement& mesh) const
{
    if (auto buffer = gpuBufferOn(gpu_.device.get(), mesh))
        buffers.push_back(std::static_pointer_cast<const CSupportsBuffer>(std::move(buffer)));
    else
        logWarning("Support visual without a mesh");
}

// Overlays and supports are built in the millimetres of the build volume, so their place is the root's.
void BuffersSet::updateSharedConstants(const Matrix& rootWorld)
{
    ID3D11DeviceContext* context = gpu_.context.get();
    constants_.update(context, SharedConstants::Scene, rootWorld, {});
    // With given meshes there may be no visible support in the scene to take a material from; the
    // configured one is used then.
    if (!supports().empty())
        constants_.update(context, SharedConstants::Supports, rootWorld,
                          found_.supportsMaterial.value_or(environment().colors.supports));
    if (!found_.preview.empty())
        constants_.update(context, SharedConstants::Preview, rootWorld, found_.preview.front()->material());
}

// A braced list builds them in its order, whatever fails.
HRESULT BuffersSet::buildFinish()
{
    ID3D11Device* device = gpu_.device.get();
    ID3D11DeviceContext* context = gpu_.context.get();
    const HRESULT built[] = {
        lines_.buildFinish(device, context, found_.lines),
        crossSection_.buildFinish(device, context, found_.crossSection),
        supportPreview_.buildFinish(device, context, found_.preview),
    };
    // Looked at only after all three have run. An S_FALSE from a buffer that had nothing to upload
    // is no failure and passes.
    for (const HRESULT result : built)
        KV_CHECK(result);
    return S_OK;
}

} // namespace kelvane::win
