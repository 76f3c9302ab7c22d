// How many samples per pixel the view can really have.
#pragma once

#include "kvcore/utils/functionref.h"
#include "kvnative/utils/comptr.h"

#include <d3d11.h>
#include <string>

namespace kelvane::win {

struct SampleLimits {
    FunctionRef<bool(DXGI_FORMAT format, UINT count)> supports;
    UINT vendorId = 0;
    UINT deviceId = 0;
};

// Halves the count until both the colour and the depth target can have it; warns when it had to.
UINT reduceSampleCount(UINT requested, const SampleLimits& limits);

// The same for a real device, after making sure that the model picker could read a multisampled stencil on it.
// `adapterDescription` is filled when the adapter had to be asked.
UINT checkMultisampling(ID3D11Device* device, UINT requested, std::string& adapterDescription);

} // namespace kelvane::win
