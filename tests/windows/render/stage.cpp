/*
 * Sets up a device, an off-screen target and the scene renderers, and turns one draw into a
 * picture that can be read. draw() starts the interop helper, which is handed the stage as its
 * renderer; Render() then draws the scene and leaves the result of the preparation in prepared_.
 * After that the frame is read back from the shared Direct3D 9 surface.
 */
#include "stage.h"

#include "kvcore/image/pngcodec.h"
#include "kvnative/api/hostlog.h"
#include "kvnative/view/buffers/gpubufferinterop.h"

namespace kelvane::test {
namespace {

std::string blankPng()
{
    Image8 image;
    std::vector<std::uint8_t> png;
    throwIfFailed(image.create({8, 8}));
    throwIfFailed(writeGrayscale(png, image));
    return {png.begin(), png.end()};
}

} // namespace

Stage::Stage(const Lens& camera, UINT sampleCount) : lens(camera)
{
    log.resources["height-labels.png"] = blankPng();
    // Installed ahead of the devices and renderers, so that warnings from their creation reach the
    // log too.
    win::installLoggingSink(&log, LogLevel::Warning);
    win::installGpuBufferFactory();

    throwIfFailed(ensureDirect3dDevice(gpu));
    throwIfFailed(interop.CreateDevice(window));
    interop.attach(gpu, sampleCount);
    throwIfFailed(interop.SetPixelSize({UINT(lens.size.x), UINT(lens.size.y)}));
    throwIfFailed(render.Create(gpu, sampleCount > 1));
    // Takes the render state of the scene renderer, which therefore has to be created first.
    throwIfFailed(shadow_.Create(gpu.device.get(), render.renderState));
    render.modelToBasePlate = scene.root().localMatrix();
    render.labelsVisible = false;
}

Stage::~Stage()
{
    // The sink is a member that is destroyed right after this body, so logging must let go of it
    // here.
    win::installLoggingSink(nullptr, LogLevel::Error);
}

std::shared_ptr<SceneNode> Stage::show(std::shared_ptr<TriangleMesh> mesh, const Triangles& triangles,
                                       const Material& material)
{
    // Triangles are appended, so a mesh that already has some keeps them.
    for (const Triangle& triangle : triangles)
        appendFlatTriangle(*mesh, triangle);
    throwIfFailed(createGpuBuffer(*mesh));
    auto node = scene.createNode(mesh);
    node->setMaterial(material);
    return node;
}

Picture Stage::draw()
{
    HRESULT prepared;
    Picture picture = draw(prepared);
    throwIfFailed(prepared);
    return picture;
}

Picture Stage::draw(HRESULT& prepared)
{
    render.camera.view = lens.view;
    render.camera.projection = lens.projection;

    std::uint32_t state;
    ComPtr<IDirect3DSurface9> surface;
    throwIfFailed(interop.BeginRender(*this));
    throwIfFailed(interop.GetFrame(state));
    throwIfFailed(interop.outputTexture()->GetSurfaceLevel(0, surface.put()));
    // Read after BeginRender, since Render() stores it.
    prepared = prepared_;
    return Picture::read(surface.get());
}

// Succeeds even when preparing failed, so that draw() can still read what was drawn. The plate is
// tested before takeChanged(), which leaves a change pending while the plate is hidden. The shadow
// is updated before beginPass, so whatever targets that uses are replaced before the scene is
// drawn.
HRESULT Stage::Render(ID3D11RenderTargetView* target, ID3D11DepthStencilView* depthStencil)
{
    ID3D11DeviceContext* context = gpu.context.get();
    // Only the base plate shows the shadow, and filtering it is the slowest thing a software renderer does here.
    if (basePlateVisible && scene.takeChanged())
        shadow_.update(context, scene);

    win::beginPass(context, target, depthStencil, {UINT(lens.size.x), UINT(lens.size.y)});
    shadow_.bind(context);
    prepared_ = render.RenderPrepare(scene);
    render.Draw(basePlateVisible);
    return S_OK;
}

} // namespace kelvane::test
