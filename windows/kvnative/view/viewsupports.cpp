/*
 * Holds the supports context of a view and brings its meshes to the stage under the RenderLock.
 * After resetForSearch and a search, refresh puts the meshes into the scene and turns the buffers
 * back to it, which also ends a supportPreview. The preview goes to the buffers alone, so bounds
 * does not count it.
 */
#include "kvnative/view/viewsupports.h"

#include "kvcore/supports/manual/manualsupports.h"
#include "kvcore/supports/mesh/supportmesh.h"

namespace kelvane::win {

const SharedSupportsContext& ViewSupports::resetForSearch()
{
    if (context_)
        context_->resetForSearch();
    else
        context_ = std::make_shared<SupportsContext>();
    return context_;
}

HRESULT ViewSupports::refresh()
{
    if (!context_)
        return kNoSupportsContext;
    const RenderLock lock;
    context_->addMeshesToScene(stage_.scene(), stage_.showsTipsOnly());
    stage_.render().buffers.showSceneSupports();
    return S_OK;
}

void ViewSupports::clear()
{
    // This drops only the view's reference; other holders of the context keep it alive.
    context_.reset();
    const RenderLock lock;
    stage_.scene().removeSupportNodes();
    stage_.render().buffers.showSceneSupports();
}

void ViewSupports::supportPreview(const SupportsContext& context)
{
    // The list is built before the lock is taken, so a frame waits only for the sync.
    std::vector<std::shared_ptr<VisualElement>> meshes(context.meshes.begin(), context.meshes.end());
    if (context.latticeMesh)
        meshes.push_back(context.latticeMesh);
    const RenderLock lock;
    stage_.render().buffers.syncSupportBuffers(meshes);
}

HRESULT ViewSupports::showUnsupported(const SupportsContext* context)
{
    const RenderLock lock;
    const Direct3dDevice& gpu = stage_.gpu();
    UnsupportedHighlight& highlight = stage_.render().unsupportedHighlight;
    return context ? highlight.Create(gpu.device.get(), gpu.context.get(), *context)
                   : highlight.CreateEmpty(gpu.device.get());
}

void ViewSupports::removeTipPreview()
{
    if (context_)
        removeSupportPreview(*context_);

    const RenderLock lock;
    // Walks a copy of the child list, because removeNode changes the original.
    for (SceneNode* node : std::vector(stage_.scene().root().children()))
        if (isTipsOnly(node->drawable->visualKind))
            stage_.scene().removeNode(*node);
}

Box ViewSupports::bounds() const
{
    const RenderLock lock;
    Box bounds;
    // Other kinds of node are skipped; without supports the box stays as constructed.
    for (const SceneNode* node : stage_.scene().root().children())
        if (node->drawable->visualKind == VisualKind::Supports)
            bounds.add(node->triangleMesh()->bounds);
    return bounds;
}

} // namespace kelvane::win
