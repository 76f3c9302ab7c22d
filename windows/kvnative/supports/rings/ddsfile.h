// Writes a texture as a DDS file, so that a normal map can be looked at with common tools.
#pragma once

#include "kvcore/platform/filestreams.h"

#include <d3d11.h>

namespace kelvane::win {

// `texture` must be a staging texture of R8G8B8A8_SNORM that the CPU can read; other formats give
// HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED). A file that cannot be written whole is deleted. Requires a RenderLock.
HRESULT dumpTextureDds(ID3D11DeviceContext* context, ID3D11Texture2D* texture, const Path& path);

} // namespace kelvane::win
