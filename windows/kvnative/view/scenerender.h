// Draws one frame of the 3D view: RenderPrepare brings the GPU up to date with the scene, and Draw issues the passes.
// Models leave their id in the stencil plane and supports leave theirs, for the model picker.
//
// Everything here, the public members included, requires a RenderLock.
#pragma once

#include "kvnative/view/buffers/buffersset.h"
#include "kvnative/view/grid/gridrenderer.h"
#include "kvnative/view/labels/heightlabelsrender.h"
#include "kvnative/view/labels/labelsrender.h"
#include "kvnative/view/renderstate.h"
#include "kvnative/view/unsupported/unsupportedhighlight.h"

namespace kelvane::win {

class CSceneRender {
    Direct3dDevice gpu_;

public:
    CSceneRender() = default;
    CSceneRender(const CSceneRender&) = delete;
    CSceneRender& operator=(const CSceneRender&) = delete;

    // Creates all but the side labels, which need the base platform's bounds.
    HRESULT Create(const Direct3dDevice& gpu, bool multisampled);

    // After a failure Draw still shows all that could be prepared.
    HRESULT RenderPrepare(Scene& scene);

    // Requires the frame's targets and viewport, and the shadow, to be bound.
    void Draw(bool basePlateVisible);

    Camera camera;
    // The base platform's local matrix times the root's: where the shadow lies on it.
    Matrix modelToBasePlate;

    bool crossSectionVisible = false;
    // The camera looks up steeply enough for supports to show only their tips.
    bool viewFromBelow = false;
    // Cleared while the camera looks up so steeply that the side labels and the floor would be in the way.
    bool labelsVisible = true;

    RenderState renderState;
    ConstantBuffers constants;
    BuffersSet buffers{gpu_, constants};
    UnsupportedHighlight unsupportedHighlight;
    CGridRenderer grid;
    CLabelsRender labels;
    CHeightLabelsRender heightLabels;

private:
    void drawPlate();
    void drawModels();
    void drawSupports();
    void drawOverlays();
    void drawGridAndLabels(bool basePlateVisible);
    void drawOutlines();

    void drawSupportBuffers(const EffectState& state, bool lattice);
    EffectState supportsState(EffectId effect) const;
    void apply(SharedConstants group, const EffectState& state);
    Extent extent() const { return viewFromBelow ? Extent::FirstPart : Extent::Whole; }
    ID3D11DeviceContext* context() const { return gpu_.context.get(); }
};

} // namespace kelvane::win
