// A scene and the renderers that draw it, without the view's rules around them: any mesh can be put on show, and
// with any number of samples.
#pragma once

#include "kvnative/interop/interophelper.h"
#include "kvnative/view/scenerender.h"
#include "kvnative/view/shadow/shadowrender.h"
#include "support/shapes.h"
#include "support/windows/hostobjects.h"
#include "support/windows/picture.h"

namespace kelvane::test {

// Requires an environment. The labels are blank.
class Stage final : win::iRenderer {
public:
    explicit Stage(const Lens& camera, UINT sampleCount = 1);
    ~Stage();

    // Gives the mesh these triangles and a GPU buffer, and hangs it into the scene.
    std::shared_ptr<SceneNode> show(std::shared_ptr<TriangleMesh> mesh, const Triangles& triangles,
                                    const Material& material);

    // Requires the frame to be prepared without a failure.
    Picture draw();
    Pixel drawAndLookAt(Float3 point) { return draw().at(lens.pixelOf(point)); }
    // Draws what could be prepared, as the view does after a failure, and says how the preparation went.
    Picture draw(HRESULT& prepared);

    HostLog log;
    HiddenWindow window;
    Lens lens;
    bool basePlateVisible = false;
    win::Direct3dDevice gpu;
    win::CInteropHelper interop;
    win::CSceneRender render;
    Scene scene;

private:
    HRESULT Render(ID3D11RenderTargetView* target, ID3D11DepthStencilView* depthStencil) override;

    win::ShadowRender shadow_;
    HRESULT prepared_ = S_OK;
};

} // namespace kelvane::test
