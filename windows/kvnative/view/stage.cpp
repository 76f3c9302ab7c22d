#include "kvnative/view/stage.h"

#include "kvcore/config/environment.h"
#include "kvcore/mesh/wireframebox.h"

namespace kelvane::win {
namespace {

// Far enough above the build volume to cut nothing.
constexpr float kHiddenSectionHeight = 11;

// The colour scheme's bottomView in which supports seen from below also change their colour.
constexpr std::uint32_t kRecoloredBottomView = 2;

// Centred under the plate, with its top face at the plate's height.
Matrix computeBasePlateTransform(const Box& bounds)
{
    const float plate = float(environment().geometry.buildSizeZ) / -2;
    return Matrix::translation({-bounds.center().x, -bounds.center().y, plate - bounds.max.z});
}

// The cosine between the line of sight and straight down.
float lookingDown(const Matrix& worldView)
{
    const Matrix columns = matrixTranspose(matrixInverse(worldView));
    return -normalize((columns.rows[2] + columns.rows[3]).xyz()).z;
}

bool isPerspective(const Matrix& projection)
{
    return projection.rows[3].w == 0;
}

} // namespace

HRESULT Stage::Create(const Direct3dDevice& gpu, bool multisampled, std::shared_ptr<TriangleMesh> platform)
{
    const RenderLock lock;
    gpu_ = gpu;
    platform_ = scene_.createNode(std::move(platform));
    platform_->setMaterial(environment().colors.basePlatform);
    addWorkAreaBox();

    KV_CHECK(render_.Create(gpu, multisampled));
    KV_CHECK(render_.labels.Create(gpu.device.get(), gpu.context.get(), placePlatform()));
    KV_CHECK(shadow_.Create(gpu.device.get(), render_.renderState));
    // The labels' mip chains are drawn by the GPU, whose driver may first have to build the program for it on threads
    // of its own. A host may end its process right after making the view, or long before its first frame; a software
    // driver that is still at it then dies in the process's end.
    finishGpuWork(gpu);
    return S_OK;
}

Box Stage::placePlatform()
{
    const Box& bounds = platform_->triangleMesh()->bounds;
    const Matrix transform = computeBasePlateTransform(bounds);
    platform_->setLocalMatrix(transform);
    render_.modelToBasePlate = transform * scene_.root().localMatrix();
    return transformAabb(bounds, transform);
}

void Stage::addWorkAreaBox()
{
    const Float3 half = environment().buildSize().as<float>() / 2;
    const auto previous = std::exchange(
        workAreaBox_, scene_.createNode(std::make_shared<WireframeBox2>(-half, half, VisualKind::WorkArea)));
    if (previous)
        scene_.removeNode(*previous);
}

void Stage::updateShadow()
{
    const RenderLock lock;
    // Only the platform shows the shadow, so changes can wait while it is hidden.
    if (platform_->visible() && scene_.takeChanged())
        shadow_.update(gpu_.context.get(), scene_);
}

void Stage::draw()
{
    const RenderLock lock;
    shadow_.bind(gpu_.context.get());
    // It has logged what it could not prepare, and tries again with the next frame.
    render_.RenderPrepare(scene_);
    render_.Draw(platform_->visible());
}

Camera Stage::camera() const
{
    const RenderLock lock;
    return render_.camera;
}

void Stage::setCamera(const Matrix& world, const Matrix& view, const Matrix& projection)
{
    const RenderLock lock;
    render_.camera.world = world;
    render_.camera.view = view;
    render_.camera.projection = projection;
    updateCamera();
}

void Stage::resetProjection(PixelSize size)
{
    const RenderLock lock;
    render_.camera.buildProjection(size);
    updateCamera();
}

bool Stage::showsTipsOnly() const
{
    const RenderLock lock;
    return render_.viewFromBelow;
}

// Takes out of the way whatever would hide the models from where the camera now is.
void Stage::updateCamera()
{
    const Camera& camera = render_.camera;
    const Matrix worldView = camera.world * camera.view;
    const float down = lookingDown(worldView);

    platform_->setVisible(down > 0);
    if (const bool below = down <= -environment().colors.tipsOnlySinAngle; below != cameraBelow_)
        setViewFromBelow(below);

    if (isPerspective(camera.projection))
        render_.heightLabels.hide();
    else
        render_.heightLabels.updateLayout(worldView * camera.projection, down);
}

void Stage::setViewFromBelow(bool below)
{
    const ColorScheme& colors = environment().colors;
    cameraBelow_ = below;
    render_.viewFromBelow = below && colors.bottomView != 0;
    render_.labelsVisible = !below;

    // Supports that were put in while only tips showed have the tips' colour in every bottom view.
    const Material& material = below && colors.bottomView == kRecoloredBottomView ? colors.tipsOnly : colors.supports;
    if (colors.bottomView != 0)
        for (SceneNode* node : scene_.root().children())
            if (node->drawable->visualKind == VisualKind::Supports)
                node->setMaterial(material);
}

void Stage::setWorkAreaSize(Double3 size)
{
    const RenderLock lock;
    PrinterGeometry& geometry = environment().geometry;
    geometry.buildSizeX = size.x;
    geometry.buildSizeY = size.y;
    geometry.buildSizeZ = size.z;

    scene_.setRootScale();
    addWorkAreaBox();
    updateCamera();

    // The new size holds even where the labels or the grid could not follow it: they have logged why, and a frame
    // draws what they have.
    ID3D11Device* device = gpu_.device.get();
    render_.labels.createMesh(device, placePlatform());
    render_.heightLabels.createMesh(device);
    render_.grid.createMesh(device);
}

HRESULT Stage::showSection(float position, bool flip, iStreamForWrite* svg)
{
    const RenderLock lock;
    const Status written = crossSectionAt(section_, scene_.root(), position, flip, svg);
    ensureOverlayMeshes(scene_, section_);
    render_.buffers.invalidateCrossSection();
    render_.crossSectionVisible = true;
    render_.camera.sectionHeight = position;
    render_.camera.keepAbove = flip;
    return written;
}

void Stage::hideSection()
{
    const RenderLock lock;
    hideOverlayMeshes(scene_);
    render_.crossSectionVisible = false;
    render_.camera.sectionHeight = kHiddenSectionHeight;
    render_.camera.keepAbove = false;
}

} // namespace kelvane::win
