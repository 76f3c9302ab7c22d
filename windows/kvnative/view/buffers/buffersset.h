// Everything that one frame draws, gathered from the scene. It shares the ownership of the GPU buffers, so nothing in
// it can be freed by whoever drops or rebuilds a mesh meanwhile. Every call requires a RenderLock.
#pragma once

#include "kvcore/mesh/scene.h"
#include "kvnative/view/buffers/mergedbuffer.h"
#include "kvnative/view/d3ddevice.h"
#include "kvnative/view/fx2/constantbuffers.h"

#include <optional>

namespace kelvane::win {

class BuffersSet final : iSceneRenderSink {
public:
    struct Model {
        std::shared_ptr<const CModelBuffer> buffer;
        ID3D11Buffer* constants;
        std::uint8_t modelId;
        bool selected;
    };
    using SupportBuffers = std::vector<std::shared_ptr<const CSupportsBuffer>>;

    // Both must outlive the set.
    BuffersSet(const Direct3dDevice& gpu, ConstantBuffers& constants) : gpu_(gpu), constants_(constants) {}

    // Walks the scene and brings the buffers and the constants of what it finds up to date. A merged buffer that cannot
    // be built draws nothing, and the others are built all the same, so that none shows what it held before; the first
    // failure is returned, and the next sync tries again.
    HRESULT sync(Scene& scene, const Matrix& world);

    // The cross-section's meshes have been refilled.
    void invalidateCrossSection() { crossSection_.invalidate(); }

    // Shows these meshes in place of the scene's supports, until showSceneSupports.
    void syncSupportBuffers(std::span<const std::shared_ptr<VisualElement>> meshes);
    void showSceneSupports() { givenSupports_.reset(); }

    // Null while it is hidden.
    const CSimpleBuffer* basePlate() const { return found_.basePlate.get(); }
    const std::vector<Model>& models() const { return found_.models; }
    const SupportBuffers& supports() const { return givenSupports_ ? *givenSupports_ : found_.supports; }
    const CMergedBuffer& lines() const { return lines_; }
    const CMergedBuffer& crossSection() const { return crossSection_; }
    const CMergedBuffer& supportPreview() const { return supportPreview_; }

private:
    // What the last walk found.
    struct Found {
        std::shared_ptr<const CSimpleBuffer> basePlate;
        std::vector<Model> models;
        SupportBuffers supports;
        std::optional<Material> supportsMaterial;

        // Valid only during sync. Only the newest preview is shown.
        std::vector<const SceneNode*> lines, crossSection, preview;
    };

    void OnVisual(const Matrix& world, SceneNode& node, bool visible) override;
    void addBasePlate(const Matrix& world, const SceneNode& node);
    void addModel(const Matrix& world, const SceneNode& node);
    void addSupport(const SceneNode& node);
    void appendSupportBuffer(SupportBuffers& buffers, VisualElement& mesh) const;
    void updateSharedConstants(const Matrix& rootWorld);
    HRESULT buildFinish();

    const Direct3dDevice& gpu_;
    ConstantBuffers& constants_;

    Found found_;
    std::optional<SupportBuffers> givenSupports_;
    CMergedBuffer lines_;
    CMergedBuffer crossSection_;
    CMergedBuffer supportPreview_;
};

} // namespace kelvane::win
