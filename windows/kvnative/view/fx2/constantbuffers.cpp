/*
 * Computes the constants that the shaders read and keeps their buffers: one for the whole frame,
 * one per shared group and one per model, found by node id. Create comes first. In each frame
 * beginFrame must precede the updates, because it stores the view-projection, eye position and
 * clip plane that they copy into their instances. It also unmarks the models; updateModel marks
 * those it meets, and endFrame drops the rest along with their buffers.
 */
#include "kvnative/view/fx2/constantbuffers.h"

#include "kvcore/config/colortext.h"
#include "kvcore/config/environment.h"
#include "kvnative/view/fx2/lights.h"

namespace kelvane::win {
namespace {

constexpr Float3 kAmbientLight{0.05333332f, 0.09882354f, 0.1819608f};

// The shadow texture reaches this far beyond the build area, so that shadows can fade out over its edge.
constexpr float kShadowCoverage = 1.25f;

constexpr Float4 withW(Float3 v, float w)
{
    return {v.x, v.y, v.z, w};
}

// Materials hold red and blue in the opposite places from the colours that unpackColor takes.
constexpr Float4 unpackMaterialColor(std::uint32_t argb)
{
    return unpackColor(swapRedAndBlue(argb));
}

GeneralParams computeGeneralParams(const Camera& camera, const Matrix& modelToBasePlate)
{
    GeneralParams params;
    // The lights are given relative to the camera and turned into world space here, so they follow
    // the viewer.
    const Matrix cameraToWorld = matrixInverse(camera.view);
    for (std::size_t i = 0; i < kLightCount; ++i) {
        const Light& light = lightTable()[i];
        params.lightDirection[i] = withW(transformDirection(light.direction, cameraToWorld), 1);
        params.lightDiffuseColor[i] = withW(light.diffuse, 1);
        params.lightSpecularColor[i] = withW(light.specular, 1);
    }

    const Float2 halfSize = workAreaHalfSize();
    params.modelToBasePlate = matrixTranspose(modelToBasePlate);
    params.workAreaHalfSize = halfSize;
    params.texCoordScale = kShadowCoverage;
    // Takes off the camera's world matrix, then scales x and y so that the half size becomes 1: a
    // half size of 0.5 is scaled by 2.
    params.worldToBuildArea =
        matrixTranspose(matrixInverse(camera.world) * Matrix::scaling({1 / halfSize.x, 1 / halfSize.y, 1}));
    params.oobModelHighliteColor = unpackColor(environment().colors.oobModelHighlite);
    return params;
}

void applyMaterial(InstanceParams& params, const Material& material)
{
    const Float4 diffuse = unpackMaterialColor(material.diffuse);
    const Float3 emissive = unpackMaterialColor(material.emissive).xyz();
    const float alpha = diffuse.w;
    // Colours are premultiplied: a diffuse 0.8 at alpha 0.5 is stored as 0.4. The ambient light is
    // folded into the emissive colour as a share of the diffuse one, while the specular colour is
    // not scaled by alpha.
    params.diffuseColor = withW(diffuse.xyz() * alpha, alpha);
    params.emissiveColor = withW((emissive + diffuse.xyz() * kAmbientLight) * alpha, 0);
    params.specularColor = unpackMaterialColor(material.specular).xyz();
    params.specularPower = material.specularPower;
}

} // namespace

HRESULT ConstantBuffers::Create(ID3D11Device* device)
{
    // Kept for updateModel, which creates buffers as models first appear.
    device_ = device;
    KV_CHECK(general_.Create(device));
    for (auto& buffer : shared_)
        KV_CHECK(buffer.Create(device));
    return S_OK;
}

void ConstantBuffers::beginFrame(ID3D11DeviceContext* context, const Camera& camera, const Matrix& modelToBasePlate)
{
    general_.update(context, computeGeneralParams(camera, modelToBasePlate));
    context->VSSetConstantBuffers(GeneralParams::kSlot, 1, general_.address());

    viewProjection_ = camera.view * camera.projection;
    // The last row of the inverted view matrix is the camera's position in the world.
    eyePosition_ = matrixInverse(camera.view).rows[3];
    clipPlane_ = camera.clipPlane();
    for (auto& [nodeId, constants] : models_)
        constants.shown = false;
}

void ConstantBuffers::update(ID3D11DeviceContext* context, SharedConstants group, const Matrix& world,
                             const Material& material)
{
    // Overwrites the group's previous values, so a group has one world matrix and one material at
    // a time.
    shared_[std::size_t(group)].update(context, computeInstanceParams(world, material));
}

ID3D11Buffer* ConstantBuffers::updateModel(ID3D11DeviceContext* context, std::uint32_t nodeId, const Matrix& world,
                                           const Material& material)
{
    // Adds an entry for a node not seen before. Its buffer is created with the values already in
    // it; as long as there is none, each call tries again.
    ModelConstants& constants = models_[nodeId];
    const InstanceParams params = computeInstanceParams(world, material);
    if (constants.buffer.get())
        constants.buffer.update(context, params);
    else if (const HRESULT result = constants.buffer.Create(device_, params); failed(result))
        logError("Unable to create constants buffer for a model: %s", kStatusDescriber(result).c_str());
    constants.shown = true;
    return constants.buffer.get();
}

void ConstantBuffers::endFrame()
{
    // A model that is shown again later starts with a new buffer.
    std::erase_if(models_, [](const auto& entry) { return !entry.second.shown; });
}

ID3D11Buffer* ConstantBuffers::model(std::uint32_t nodeId) const
{
    // Null as well for a node that endFrame has dropped.
    const auto entry = models_.find(nodeId);
    return entry == models_.end() ? nullptr : entry->second.buffer.get();
}

InstanceParams ConstantBuffers::computeInstanceParams(const Matrix& world, const Material& material) const
{
    InstanceParams params;
    params.eyePosition = eyePosition_;
    params.world = matrixTranspose(world);
    // Copied without the transpose that the other matrices get, which amounts to the inverse
    // transpose that normals need under uneven scaling. The fourth row, the translation, does not
    // matter to directions and is left out.
    std::copy_n(matrixInverse(world).rows, 3, params.worldInverseTranspose);
    params.worldViewProj = matrixTranspose(world * viewProjection_);
    params.customClipPlane = clipPlane_;
    applyMaterial(params, material);
    return params;
}

} // namespace kelvane::win
