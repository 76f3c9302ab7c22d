// Tells which triangle of one model lies under a pixel, by drawing that model alone into that pixel alone. It waits for
// the GPU, and leaves its own states and viewport set. Every call requires a RenderLock.
#pragma once

#include "kvnative/view/buffers/simplebuffer.h"
#include "kvnative/view/fx2/shaderparams.h"
#include "kvnative/view/fx2/shaders2.h"
#include "kvnative/view/picking/pickerrt.h"

#include <optional>

namespace kelvane::win {

class TrianglePicker {
public:
    // A model as a frame has drawn it.
    struct Subject {
        const CSimpleBuffer& mesh;
        ID3D11Buffer* constants; // its InstanceParams
        std::uint8_t modelId;
    };

    HRESULT Create(ID3D11Device* device, const EffectSet& effects);

    // `triangle` is left empty when the model does not cover that pixel of a frame of that size.
    HRESULT pick(ID3D11DeviceContext* context, const Subject& model, PixelSize frame, Int2 position,
                 std::optional<std::uint32_t>& triangle);

private:
    void begin(ID3D11DeviceContext* context, PixelSize frame, Int2 position) const;

    Effect effect_;
    PickerRenderTarget target_;
    ConstantBuffer<MeshIdCbuffer> meshId_;
    ComPtr<ID3D11DepthStencilView> depth_;
    ComPtr<ID3D11DepthStencilState> depthState_;
    ComPtr<ID3D11RasterizerState> rasterizerState_;
};

} // namespace kelvane::win
