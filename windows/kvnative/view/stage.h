// The scene of a view and the way it is shown: the base platform and the work area that are always there, the camera,
// and the cross-section. Models and supports are put on it by their own classes.
//
// Its operations take the RenderLock. Whoever reaches in through scene() or render() must hold it.
#pragma once

#include "kvcore/crosssection/crosssection.h"
#include "kvnative/view/scenerender.h"
#include "kvnative/view/shadow/shadowrender.h"

namespace kelvane::win {

class Stage {
public:
    HRESULT Create(const Direct3dDevice& gpu, bool multisampled, std::shared_ptr<TriangleMesh> platform);

    const Direct3dDevice& gpu() const { return gpu_; }
    Scene& scene() { return scene_; }
    CSceneRender& render() { return render_; }

    // The two halves of a frame: before its targets are bound, and after.
    void updateShadow();
    void draw();

    Camera camera() const;
    void setCamera(const Matrix& world, const Matrix& view, const Matrix& projection);
    void resetProjection(PixelSize size);
    // Whether the camera looks up so steeply that supports show only their tips.
    bool showsTipsOnly() const;

    // Changes the printer geometry of the whole process. Requires a size that is finite and positive.
    void setWorkAreaSize(Double3 size);

    // The section is shown even when writing it to `svg`, which may be null, fails.
    HRESULT showSection(float position, bool flip, iStreamForWrite* svg);
    void hideSection();

private:
    // Returns the platform's box as it then stands.
    Box placePlatform();
    void addWorkAreaBox();
    void updateCamera();
    void setViewFromBelow(bool below);

    Direct3dDevice gpu_;
    CSceneRender render_;
    ShadowRender shadow_;
    Scene scene_;
    std::shared_ptr<SceneNode> platform_;
    std::shared_ptr<SceneNode> workAreaBox_;
    CrossSection section_;
    bool cameraBelow_ = false;
};

} // namespace kelvane::win
