// Tells what covers a pixel of a frame, by the model id that drawing left in its stencil plane. So that a moving mouse
// never waits for the GPU, each call only starts its read, and hands out the one that the call before it started.
// Every call requires a RenderLock.
#pragma once

#include "kvnative/view/fx2/shaderparams.h"
#include "kvnative/view/fx2/shaders2.h"
#include "kvnative/view/picking/pickerrt.h"

#include <optional>

namespace kelvane::win {

struct Pick {
    Int2 position;
    std::uint8_t modelId = 0; // kNoModelId, a model's id, or kSupportsModelId

    friend bool operator==(const Pick&, const Pick&) = default;
};

class CModelPicker {
public:
    HRESULT Create(ID3D11Device* device, const EffectSet& effects);

    // `previous` is left alone when no read was under way. S_FALSE, with nothing collected or started, when the picker
    // could not be created, without a stencil plane, and for a negative coordinate, which also drops the pending read.
    HRESULT doPicking(ID3D11DeviceContext* context, ID3D11ShaderResourceView* stencil, Int2 position,
                      std::optional<Pick>& previous);

private:
    void startRead(ID3D11DeviceContext* context, ID3D11ShaderResourceView* stencil, Int2 position);

    bool created_ = false;
    Effect effect_;
    PickerRenderTarget target_;
    ConstantBuffer<ReadDepthInput> input_;
    std::optional<Int2> pending_;
};

} // namespace kelvane::win
