// The tint on those parts of the models that would print unsupported: what the models' pixel shader looks it up in.
// Each layer with unsupported areas has a picture of them in one slice of a texture array, and a table leads from the
// layer to its slice. Every call requires a RenderLock.
#pragma once

#include "kvnative/view/gpuresources.h"

namespace kelvane {
struct SupportsContext;
struct SupportsSettings;
} // namespace kelvane

namespace kelvane::win {

struct SlicePlan;

class UnsupportedHighlight {
public:
    // The highlight of the job's unsupported areas. After a failure nothing is tinted.
    HRESULT Create(ID3D11Device* device, ID3D11DeviceContext* context, const SupportsContext& supports);
    // The highlight that tints nothing.
    HRESULT CreateEmpty(ID3D11Device* device);

    void bind(ID3D11DeviceContext* context) const;

private:
    HRESULT createSamplers(ID3D11Device* device);
    HRESULT createTexture1(ID3D11Device* device, std::span<const float> sliceOfLayer);
    HRESULT createSlices(ID3D11Device* device, ID3D11DeviceContext* context, const SlicePlan& plan,
                         const SupportsSettings& settings);

    ComPtr<ID3D11ShaderResourceView> layerTable_;
    ComPtr<ID3D11ShaderResourceView> slices_;
    ComPtr<ID3D11SamplerState> sampler_;
    ComPtr<ID3D11Buffer> distortion_; // DistortionParams
};

} // namespace kelvane::win
