/*
 * Draws a frame of the scene in a fixed order of layers. RenderPrepare fills the constants and
 * brings the buffers in line with the scene, and Draw then only binds and draws what it finds
 * there. The order matters because some layers skip the depth test and others blend with what is
 * already in the target. Models and supports also stamp their ids into the stencil plane, from
 * which the model picker reads them.
 */
#include "kvnative/view/scenerender.h"

#include "kvcore/config/environment.h"

namespace kelvane::win {
namespace {

// The colour scheme's bottomView in which supports seen from below are see-through.
constexpr std::uint32_t kTranslucentBottomView = 2;

// Fields left out here take the defaults of EffectState: a plain depth test, stencil reference 0
// and front faces.
constexpr EffectState kLines{EffectId::Lines, BlendMode::Premultiplied};
constexpr EffectState kPreview{EffectId::SupportPreview, BlendMode::Premultiplied};
constexpr EffectState kWalls{EffectId::Grid, BlendMode::PremultipliedAlpha};

// These two lie in faces of the base platform, and would flicker against it in a depth test.
constexpr EffectState kFloorFromAbove{EffectId::Grid, BlendMode::PremultipliedAlpha, DepthMode::Always};
constexpr EffectState kSideLabels{EffectId::SideLabels, BlendMode::PremultipliedAlpha, DepthMode::Always};

// Pushed back a little, so that whatever stands on the plate shows its sole.
constexpr EffectState kFloorFromBelow{
    .effect = EffectId::Grid, .blend = BlendMode::PremultipliedAlpha, .rasterizer = RasterizerMode::FrontFacesBiased};

} // namespace

HRESULT CSceneRender::Create(const Direct3dDevice& gpu, bool multisampled)
{
    gpu_ = gpu;
    ID3D11Device* device = gpu.device.get();
    KV_CHECK(constants.Create(device));
    KV_CHECK(renderState.Create(device, multisampled));
    KV_CHECK(unsupportedHighlight.CreateEmpty(device));
    KV_CHECK(grid.Create(device));
    KV_CHECK(heightLabels.Create(device, context()));
    return S_OK;
}

HRESULT CSceneRender::RenderPrepare(Scene& scene)
{
    constants.beginFrame(context(), camera, modelToBasePlate);
    // The result is checked only after endFrame, so that a failed sync doesn't leave the constants
    // in the middle of a frame.
    const HRESULT synced = buffers.sync(scene, camera.world);
    constants.endFrame();
    KV_CHECK(synced);
    return S_OK;
}

void CSceneRender::Draw(bool basePlateVisible)
{
    renderState.forgetBindings();
    // Bound once for the whole pass, since applyEffect doesn't deal with it.
    unsupportedHighlight.bind(context());

    const ColorScheme& colors = environment().colors;
    grid.setFloorColor(context(), basePlateVisible ? colors.gridFloorTop : colors.gridFloorBottom);
    labels.setColor(context(), basePlateVisible ? colors.sideLabelsTop : colors.sideLabelsBottom);

    // The plate goes first: its floor is drawn with DepthMode::Always and would paint over models
    // that were already there.
    if (basePlateVisible)
        drawPlate();
    drawModels();
    drawSupports();
    drawOverlays();
    drawGridAndLabels(basePlateVisible);
    drawOutlines();
}

// Lattice supports belong to this layer and are drawn nowhere else, so they vanish together with
// the plate. Without a base plate buffer the floor and the lattice are still drawn.
void CSceneRender::drawPlate()
{
    if (const CSimpleBuffer* basePlate = buffers.basePlate()) {
        apply(SharedConstants::BasePlate, {EffectId::BasePlate});
        basePlate->draw(context());
    }
    apply(SharedConstants::Scene, kFloorFromAbove);
    grid.drawFloor(context());
    drawSupportBuffers(supportsState(EffectId::Supports), true);
}

void CSceneRender::drawModels()
{
    for (const BuffersSet::Model& model : buffers.models()) {
        // The model's id is the stencil reference. Where a support later wins the depth test, it
        // replaces that id with kSupportsModelId, so the pixel ends up with the one in front.
        renderState.applyEffect(context(), model.constants,
                                {EffectId::Model, BlendMode::Opaque, DepthMode::TestAndStamp, model.modelId});
        model.buffer->draw(context());
    }
}

void CSceneRender::drawSupports()
{
    drawSupportBuffers(supportsState(EffectId::Supports), false);
    if (!viewFromBelow)
        return;
    // Tips without their bodies are open below, and the camera looks into them.
    EffectState insides = supportsState(EffectId::SupportsFromBelow);
    // Culls the front faces, which the first call has drawn, and leaves the inner walls.
    insides.rasterizer = RasterizerMode::BackFaces;
    drawSupportBuffers(insides, false);
}

void CSceneRender::drawOverlays()
{
    if (crossSectionVisible) {
        apply(SharedConstants::Scene, kLines);
        buffers.crossSection().draw(context(), extent());
    }
    apply(SharedConstants::Preview, kPreview);
    // The preview is drawn whole, whereas the cross-section and the supports follow extent().
    buffers.supportPreview().draw(context(), Extent::Whole);
}

void CSceneRender::drawGridAndLabels(bool basePlateVisible)
{
    apply(SharedConstants::Scene, kWalls);
    grid.drawWalls(context());
    // Seen from below, the floor appears only along with the labels. When the plate is visible,
    // drawPlate has drawn it already, and a second blend would make it denser.
    if (labelsVisible && !basePlateVisible) {
        apply(SharedConstants::Scene, kFloorFromBelow);
        grid.drawFloor(context());
    }
    if (labelsVisible) {
        apply(SharedConstants::Scene, kSideLabels);
        labels.draw(context());
    }
    if (heightLabels.visible()) {
        // Unlike the side labels these keep the default states, so they are opaque and can be
        // hidden by nearer things.
        apply(SharedConstants::Scene, {EffectId::HeightLabels});
        heightLabels.draw(context());
    }
}

void CSceneRender::drawOutlines()
{
    for (const BuffersSet::Model& model : buffers.models()) {
        if (model.selected) {
            // The box is drawn with the constants of its model, and so moves and turns with it.
            renderState.applyEffect(context(), model.constants, kLines);
            model.buffer->bounds().draw(context());
        }
    }
    apply(SharedConstants::Scene, kLines);
    buffers.lines().draw(context(), Extent::Whole);
}

void CSceneRender::drawSupportBuffers(const EffectState& state, bool lattice)
{
    for (const auto& buffer : buffers.supports()) {
        // One call takes the lattices and another the rest. Applying the state inside the loop
        // costs little, because a repeated state makes no calls on the context, and nothing is
        // bound when no buffer matches.
        if (buffer->isLattice() == lattice) {
            apply(SharedConstants::Supports, state);
            buffer->draw(context(), extent());
        }
    }
}

EffectState CSceneRender::supportsState(EffectId effect) const
{
    // Both conditions are needed: from above, or with another bottomView, supports are opaque.
    // Translucent ones stamp their id as well, so they can still be picked.
    const bool translucent = viewFromBelow && environment().colors.bottomView == kTranslucentBottomView;
    return {effect, translucent ? BlendMode::PremultipliedAlpha : BlendMode::Opaque, DepthMode::TestAndStamp,
            kSupportsModelId};
}

void CSceneRender::apply(SharedConstants group, const EffectState& state)
{
    renderState.applyEffect(context(), constants.shared(group), state);
}

} // namespace kelvane::win
