/*
 * Draws small scenes through a Stage and checks pixels of the picture against the colour a mesh
 * should have there, or against nothing. Materials glow in one plain colour, so a pixel tells
 * which mesh was drawn. Most tests change the scene, the lens or a render setting between two
 * draws and look at the same places again. Tests that need another sample count or a new device
 * build their own stage; the rest share the fixture's setup. Patched device methods and the
 * stage's log cover the failure cases.
 */
#include "stage.h"

#include "kvcore/supports/mesh/supportmesh.h"
#include "support/windows/methodpatch.h"

#include <gmock/gmock.h>

namespace kelvane::test {
namespace {

// The three lenses share one size because a stage sizes its target once, from the lens it is
// constructed with; a test may replace the lens later, but not its size.
constexpr Int2 kSize{96, 96};
const Lens kFromAbove = Lens::orthographic(kSize, {0, 0, 100}, {}, 48);
const Lens kFromBelow = Lens::orthographic(kSize, {0, 0, -100}, {}, 48);
const Lens kFromTheSide = Lens::orthographic(kSize, {0, -100, 0}, {}, 48);

// Only the emissive colour, so that a pixel tells which material it has.
constexpr Material glowing(std::uint32_t rgb, std::uint32_t alpha = 0xFF)
{
    return {.emissive = 0xFF000000 | rgb, .diffuse = alpha << 24};
}

// The channels are in the order blue, green, red, alpha, unlike the 0xRRGGBB that glowing() takes.
constexpr Pixel kNothing{}, kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{255, 0, 0, 255};

Triangles cubeAt(Float3 center, float half = 3)
{
    return box(center - Float3::all(half), center + Float3::all(half));
}

// The top faces of cubes, in the colour of their vertices (its bytes are R, G, B, A), as the merged buffers draw them.
std::shared_ptr<ColorMesh> colouredTops(VisualKind kind, std::initializer_list<Float3> centers, std::uint32_t rgba)
{
    auto mesh = std::make_shared<ColorMesh>(kind, ConstantBufferMode::Shared);
    for (const Float3 center : centers)
        for (const Triangle& triangle : cubeAt(center))
            if (faceNormal(triangle[0], triangle[1], triangle[2]).z > 0)
                for (const Float3 corner : triangle) {
                    // Corners are not shared: the index is the vertex count before the push, so
                    // the indices simply run 0, 1, 2 and on.
                    mesh->indices.push_back(std::uint32_t(mesh->vertices.size()));
                    mesh->vertices.push_back({corner, rgba});
                }
    return mesh;
}

// The tip triangles are the first ones in the mesh, three indices to a triangle. The default of 12
// is one whole box, so a single cube counts as tip throughout.
std::shared_ptr<SupportMesh> supportMesh(SupportKind kind, std::size_t tipTriangles = 12)
{
    auto mesh = std::make_shared<SupportMesh>(kind);
    mesh->partIndexCount = 3 * tipTriangles;
    return mesh;
}

class SceneRender : public ::testing::Test {
protected:
    // Declared ahead of the stage, which requires it, so it is built first and destroyed last.
    ScopedEnvironment env;
    Stage stage{kFromAbove};
};

TEST(MultisampledTarget, SoftensEdgesAndLeavesFacesAlone)
{
    const ScopedEnvironment env;
    for (const UINT samples : {1, 4}) {
        Stage stage(kFromAbove, samples);
        // The turn by 20 degrees makes the cube's edges run slantwise across pixels; edges along
        // the pixel grid might show no partial coverage.
        stage.show(std::make_shared<ModelMesh>(), transformed(cubeAt({}, 8), rotation({0, 0, 1}, 20)),
                   glowing(0xFF0000));
        const Picture picture = stage.draw();

        // Alpha 0 and 255 both leave no remainder, so this counts the pixels that are covered in
        // part.
        const auto partlyCovered = std::ranges::count_if(picture.pixels, [](Pixel p) { return p.a % 255 != 0; });
        EXPECT_TRUE(samples == 1 ? partlyCovered == 0 : partlyCovered > 60) << partlyCovered;
        EXPECT_EQ(picture.at(kFromAbove.pixelOf({})), kRed);
        EXPECT_EQ(picture.at({0, 0}), kNothing);
    }
}

// Some drivers put up with another device's buffer, so the picture alone would prove nothing.
TEST(NewDevice, GetsItsOwnCopyOfAMeshOnce)
{
    const ScopedEnvironment env;
    const auto mesh = std::make_shared<ModelMesh>();
    // The temporary stage and its scene are gone after this statement; the mesh lives on with the
    // buffer made on the first device.
    Stage(kFromAbove).show(mesh, cubeAt({}), {});
    const std::weak_ptr<iMeshBuffer> onOldDevice = mesh->gpuBuffer;
    win::releaseDirect3dDevice();

    Stage stage(kFromAbove);
    // The node is created directly because show() would append the triangles a second time and
    // make the new buffer itself, which is the drawing's task here.
    stage.scene.createNode(mesh)->setMaterial(glowing(0xFF0000));
    EXPECT_EQ(stage.drawAndLookAt({}), kRed);
    EXPECT_TRUE(onOldDevice.expired());

    // Holding the pointer keeps the buffer alive, so a replacement in the next draw could not
    // reuse its address and pass for it.
    const std::shared_ptr<iMeshBuffer> onNewDevice = mesh->gpuBuffer;
    stage.draw();
    EXPECT_EQ(mesh->gpuBuffer, onNewDevice);
}

TEST_F(SceneRender, SupportsAreCutByTheSection)
{
    stage.lens = kFromTheSide;
    stage.show(supportMesh(SupportKind::Tree), cubeAt({}, 10), glowing(0x0000FF));
    stage.render.camera.sectionHeight = 0;

    EXPECT_EQ(stage.drawAndLookAt({0, 0, -1}), kBlue);
    EXPECT_EQ(stage.drawAndLookAt({0, 0, 1}), kNothing);
}

TEST_F(SceneRender, FromBelowSupportsShowOnlyTheirTipsAndTheLatticeIsGone)
{
    constexpr Float3 kTip{-10, 0, 0}, kBody{0, 0, 0}, kLattice{10, 0, 0};
    // The tip is open below, where its body would join it.
    Triangles tip = cubeAt(kTip);
    std::erase_if(tip, [](const Triangle& t) { return faceNormal(t[0], t[1], t[2]).z < 0; });
    // The tip goes first in the joined mesh. Two of its twelve triangles were erased, so its size
    // of 10 gives 30 tip indices and the body starts right after them.
    stage.show(supportMesh(SupportKind::Tree, tip.size()), joined(tip, cubeAt(kBody)), glowing(0x0000FF));
    stage.show(supportMesh(SupportKind::Lattice), cubeAt(kLattice), glowing(0x0000FF));

    stage.basePlateVisible = true;
    const Picture above = stage.draw();
    for (const Float3 place : {kTip, kBody, kLattice})
        EXPECT_EQ(above.at(kFromAbove.pixelOf(place)), kBlue) << place.x;

    stage.lens = kFromBelow;
    stage.basePlateVisible = false;
    EXPECT_EQ(stage.drawAndLookAt(kBody), kBlue);
    EXPECT_EQ(stage.drawAndLookAt(kLattice), kNothing);

    // Up to here the body was still drawn although seen from below; this setting is what reduces
    // the support to its tip.
    stage.render.viewFromBelow = true;
    EXPECT_EQ(stage.drawAndLookAt(kBody), kNothing);
    EXPECT_EQ(stage.drawAndLookAt(kTip), (Pixel{84, 84, 0, 84}));

    // With this setting the model that a tip touches shows through it.
    stage.show(std::make_shared<ModelMesh>(), cubeAt(kTip + Float3{0, 0, 10}), glowing(0xFF0000));
    // The tip covers 84 of 255, as its alpha above shows, so 255 - 84 = 171 of the model's red
    // comes through.
    env.colors.bottomView = 2;
    const Pixel through = stage.drawAndLookAt(kTip);
    EXPECT_NEAR(through.r, 171, 1);
    EXPECT_NEAR(through.g, 84, 1);
}

TEST_F(SceneRender, SupportsHandedOverAheadOfTheSceneOutliveTheirMeshes)
{
    // The supports take their colour from here: the node is shown with an empty material and is
    // removed before the draw.
    env.colors.supports = glowing(0x00FF00);
    {
        const auto node = stage.show(supportMesh(SupportKind::Tree), cubeAt({}), {});
        stage.render.buffers.syncSupportBuffers({&node->drawable, 1});
        stage.scene.removeNode(*node);
    }
    EXPECT_EQ(stage.drawAndLookAt({}), kGreen);

    // Returns from the buffers handed over to the supports in the scene, of which there are none
    // left.
    stage.render.buffers.showSceneSupports();
    EXPECT_EQ(stage.drawAndLookAt({}), kNothing);
}

TEST_F(SceneRender, PreviewFollowsItsNode)
{
    constexpr Float3 kFirst{-10, 0, 0}, kSecond{10, 0, 0};
    const auto first = stage.show(supportMesh(SupportKind::Preview), cubeAt(kFirst), glowing(0x00FF00));
    EXPECT_EQ(stage.drawAndLookAt(kFirst), kGreen);

    // Far larger than the first, so that the buffers have to grow.
    stage.scene.removeNode(*first);
    const auto second = stage.show(supportMesh(SupportKind::FailedPreview), sphere(kSecond, 4, 500), glowing(0xFF0000));
    EXPECT_EQ(stage.drawAndLookAt(kFirst), kNothing);
    EXPECT_EQ(stage.drawAndLookAt(kSecond), kRed);

    second->setVisible(false);
    EXPECT_EQ(stage.drawAndLookAt(kSecond), kNothing);
}

// The lines, then the section, outgrow their buffers, and no larger ones can be had; the preview only moves.
TEST_F(SceneRender, AnOverlayThatCannotBeRebuiltDrawsNothingAndTheOthersDrawTheirNewMeshes)
{
    constexpr float kOld = -12, kNew = 12, kLines = 12, kSection = 0, kPreview = -12;
    // Read as bytes from the lowest up, 0xFF0000FF is R = FF, G = 0, B = 0, A = FF. In the
    // notation of glowing() the same red is 0xFF0000.
    constexpr std::uint32_t kRedBytes = 0xFF0000FF, kBlueBytes = 0xFFFF0000;
    using Seen = std::tuple<float, float, Pixel>;
    const auto expectSeen = [](const Picture& picture, std::initializer_list<Seen> places) {
        for (const auto& [x, y, seen] : places)
            EXPECT_EQ(picture.at(kFromAbove.pixelOf({x, y, 0})), seen) << x << ", " << y;
    };
    stage.render.crossSectionVisible = true;
    stage.scene.createNode(colouredTops(VisualKind::WorkArea, {{kOld, kLines, 0}}, kBlueBytes));
    const auto section = colouredTops(VisualKind::SectionFill, {{kOld, kSection, 0}}, kRedBytes);
    stage.scene.createNode(section);
    const auto preview = stage.show(supportMesh(SupportKind::Preview), cubeAt({kOld, kPreview, 0}), glowing(0x00FF00));
    expectSeen(stage.draw(), {{kOld, kLines, kBlue}, {kOld, kSection, kRed}, {kOld, kPreview, kGreen}});

    // A second node is added beside the first, so the lines need twice the room and both places
    // are expected after a successful rebuild.
    stage.scene.createNode(colouredTops(VisualKind::WorkArea, {{kNew, kLines, 0}}, kBlueBytes));
    // The node keeps its mesh and gets new contents with two tops instead of one, hence the
    // explicit invalidation that follows.
    section->swap(*colouredTops(VisualKind::SectionFill, {{kNew, kSection, 0}, {0, kSection, 0}}, kRedBytes));
    stage.render.buffers.invalidateCrossSection();
    stage.scene.removeNode(*preview);
    stage.show(supportMesh(SupportKind::Preview), cubeAt({kNew, kPreview, 0}), glowing(0x00FF00));
    HRESULT prepared;
    Picture failed;
    {
        // The first refusal has a code of its own. Getting E_OUTOFMEMORY back shows that the first
        // failure is reported, not the last, and that preparing went on after it.
        const MethodPatch<3, decltype(&ID3D11Device::CreateBuffer)> refused(
            stage.gpu.device.get(), [calls = 0](auto...) mutable { return calls++ == 0 ? E_OUTOFMEMORY : E_FAIL; });
        // The overload with a result is needed because the plain draw() throws when preparing
        // fails.
        failed = stage.draw(prepared);
    }
    EXPECT_EQ(prepared, E_OUTOFMEMORY);
    EXPECT_THAT(stage.log.failureSites(),
                testing::ElementsAre("dynGrowBuffers (mergedbuffer.cpp)", "buildFinish (mergedbuffer.cpp)",
                                     "dynGrowBuffers (mergedbuffer.cpp)", "buildFinish (mergedbuffer.cpp)",
                                     "buildFinish (buffersset.cpp)", "RenderPrepare (scenerender.cpp)"));
    expectSeen(failed, {{kOld, kLines, kNothing},
                        {kNew, kLines, kNothing},
                        {kOld, kSection, kNothing},
                        {kNew, kSection, kNothing},
                        {kOld, kPreview, kNothing},
                        {kNew, kPreview, kGreen}});

    // With the patch gone, a plain draw makes up for the failed rebuild without another
    // invalidation.
    expectSeen(stage.draw(), {{kOld, kLines, kBlue},
                              {kNew, kLines, kBlue},
                              {kOld, kSection, kNothing},
                              {kNew, kSection, kRed},
                              {kOld, kPreview, kNothing},
                              {kNew, kPreview, kGreen}});
}

TEST_F(SceneRender, SupportsCastAFainterShadowThanModels)
{
    constexpr Float3 kModel{-12, 0, -37}, kSupport{12, 0, -37};
    stage.show(std::make_shared<TriangleMesh>(VisualKind::BasePlatform), box({-30, -20, -45}, {30, 20, -40}),
               glowing(0xFFFFFF));
    stage.show(std::make_shared<ModelMesh>(), cubeAt(kModel), {});
    // No tip triangles: the whole cube is body, the part that is left out when seen from below,
    // and must cast its shadow nonetheless.
    stage.show(supportMesh(SupportKind::Tree, 0), cubeAt(kSupport), {});

    // Made while the camera is below and supports are not drawn whole; then the casters are cut away to show it.
    stage.basePlateVisible = stage.render.viewFromBelow = true;
    stage.draw();
    stage.render.viewFromBelow = false;
    // These two settings belong to the renderer and leave the scene unchanged, so the stage keeps
    // the shadow of the draw before.
    stage.render.camera.sectionHeight = -1.01f;
    const Picture picture = stage.draw();

    // The plate glows white, so 51 of 255 is a fifth of its brightness. A support's shadow has to
    // lie clearly between that and the unshaded 255.
    EXPECT_NEAR(picture.at(kFromAbove.pixelOf(kModel)).r, 51, 2);
    EXPECT_THAT(picture.at(kFromAbove.pixelOf(kSupport)).r, testing::AllOf(testing::Gt(80), testing::Lt(200)));
    EXPECT_EQ(picture.at(kFromAbove.pixelOf({0, 0, -40})).r, 255);
}

TEST_F(SceneRender, ModelWithoutABufferIsSkippedWithAWarning)
{
    // Taking the buffer away after the node is made leaves a model that cannot be drawn. The empty
    // mesh shown next must not add a second warning.
    addModel(stage.scene, cubeAt({}))->drawable->gpuBuffer.reset();
    stage.show(std::make_shared<ModelMesh>(), {}, {});

    EXPECT_EQ(stage.drawAndLookAt({}), kNothing);
    EXPECT_EQ(stage.log.count("Model without a GPU buffer"), 1);
}

} // namespace
} // namespace kelvane::test
