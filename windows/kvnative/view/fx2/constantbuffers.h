// The constants of a frame: GeneralParams, and one InstanceParams buffer for each model and for each group of
// drawables that share their place and material.
//
// Contents are worked out afresh for every frame and uploaded only when they differ, so nothing can be left stale
// and a still scene uploads nothing.
#pragma once

#include "kvcore/config/colorscheme.h"
#include "kvnative/view/fx2/camera.h"
#include "kvnative/view/fx2/shaderparams.h"

#include <array>
#include <map>

namespace kelvane::win {

enum class SharedConstants : std::uint8_t { Scene, BasePlate, Supports, Preview };

class ConstantBuffers {
public:
    HRESULT Create(ID3D11Device* device);

    // Uploads and binds GeneralParams, and takes the camera for the updates that follow.
    void beginFrame(ID3D11DeviceContext* context, const Camera& camera, const Matrix& modelToBasePlate);

    void update(ID3D11DeviceContext* context, SharedConstants group, const Matrix& world, const Material& material);

    // The node's buffer, made on first sight; null, after an error line, when it cannot be.
    ID3D11Buffer* updateModel(ID3D11DeviceContext* context, std::uint32_t nodeId, const Matrix& world,
                              const Material& material);

    // Frees the buffers of the models that this frame did not show.
    void endFrame();

    ID3D11Buffer* shared(SharedConstants group) const { return shared_[std::size_t(group)].get(); }

    // Null unless the last frame showed the node.
    ID3D11Buffer* model(std::uint32_t nodeId) const;

private:
    struct ModelConstants {
        ConstantBuffer<InstanceParams> buffer;
        bool shown = false;
    };

    InstanceParams computeInstanceParams(const Matrix& world, const Material& material) const;

    ID3D11Device* device_ = nullptr;
    ConstantBuffer<GeneralParams> general_;
    std::array<ConstantBuffer<InstanceParams>, 4> shared_;
    std::map<std::uint32_t, ModelConstants> models_;

    Matrix viewProjection_;
    Float4 eyePosition_;
    Float4 clipPlane_;
};

} // namespace kelvane::win
