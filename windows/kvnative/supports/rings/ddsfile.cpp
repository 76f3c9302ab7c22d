/*
 * Reads a staging texture back into tightly packed rows and writes them behind a hand-built DDS
 * header. The pixels are read before the file is created, so a failing read leaves an existing
 * file at that path untouched. Once the file is open, a failed write marks it for deletion, and
 * the caller gets the error of that write.
 */
#include "kvnative/supports/rings/ddsfile.h"

#include "kvnative/utils/errortext.h"

#include <array>
#include <cstring>
#include <vector>
#include <windows.h>

namespace kelvane::win {
namespace {

constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kFlagsWithPitch = 0x2100F; // caps, height, width, pitch, pixel format, mip count
constexpr std::uint32_t kBumpDuDv = 0x80000;
constexpr std::uint32_t kTextureCaps = 0x1000;

// The magic and the header, as little-endian words.
std::array<std::uint32_t, 32> snormHeader(const D3D11_TEXTURE2D_DESC& desc, std::uint32_t pitch)
{
    // 4 bytes of magic and 124 of header make 128, or 32 words; word n lies at byte 4n, and words
    // not set below stay zero.
    std::array<std::uint32_t, 32> words{};
    std::memcpy(&words[0], "DDS ", 4);
    words[1] = kHeaderSize;
    words[2] = kFlagsWithPitch;
    words[3] = desc.Height;
    words[4] = desc.Width;
    words[5] = pitch;
    words[7] = 1; // mip levels
    // The pixel format, at byte 76.
    words[19] = 32;
    words[20] = kBumpDuDv;
    words[22] = 32; // bits per pixel
    words[23] = 0x000000FF, words[24] = 0x0000FF00, words[25] = 0x00FF0000, words[26] = 0xFF000000;
    words[27] = kTextureCaps;
    return words;
}

HRESULT readRows(ID3D11DeviceContext* context, ID3D11Texture2D* texture, std::uint32_t pitch, UINT height,
                 std::vector<std::byte>& pixels)
{
    D3D11_MAPPED_SUBRESOURCE mapped;
    KV_PROPAGATE(context->Map(texture, 0, D3D11_MAP_READ, 0, &mapped));
    if (!mapped.pData) {
        context->Unmap(texture, 0);
        return E_POINTER;
    }
    // Map may pad its rows: at a width of 100 pitch is 400, while RowPitch can be 512. Copying row
    // by row drops the padding, so the data matches the pitch in the header.
    pixels.resize(std::size_t(pitch) * height);
    for (UINT y = 0; y < height; ++y)
        std::memcpy(pixels.data() + std::size_t(y) * pitch,
                    static_cast<const std::byte*>(mapped.pData) + std::size_t(y) * mapped.RowPitch,
                    std::min<std::size_t>(pitch, mapped.RowPitch));
    context->Unmap(texture, 0);
    return S_OK;
}

HRESULT writeAll(HANDLE file, const void* data, std::size_t size)
{
    DWORD written = 0;
    if (!WriteFile(file, data, DWORD(size), &written, nullptr))
        return HRESULT_FROM_WIN32(GetLastError());
    return written == size ? S_OK : E_FAIL;
}

} // namespace

HRESULT dumpTextureDds(ID3D11DeviceContext* context, ID3D11Texture2D* texture, const Path& path)
{
    if (!context || !texture || path.empty())
        return E_INVALIDARG;
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    if (desc.Format != DXGI_FORMAT_R8G8B8A8_SNORM || desc.Usage != D3D11_USAGE_STAGING ||
        !(desc.CPUAccessFlags & D3D11_CPU_ACCESS_READ))
        return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);

    const std::uint32_t pitch = desc.Width * 4;
    std::vector<std::byte> pixels;
    KV_PROPAGATE(readRows(context, texture, pitch, desc.Height, pixels));

    // DELETE access is what lets this handle mark its own file for deletion below, and a share
    // mode of 0 keeps others from opening a half-written file.
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return HRESULT_FROM_WIN32(GetLastError());
    const auto header = snormHeader(desc, pitch);
    HRESULT result = writeAll(file, header.data(), sizeof header);
    if (SUCCEEDED(result))
        result = writeAll(file, pixels.data(), pixels.size());
    if (FAILED(result)) {
        // The file goes away when its handle is closed, so this must come before CloseHandle.
        FILE_DISPOSITION_INFO dispose{TRUE};
        SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
    }
    CloseHandle(file);
    return result;
}

} // namespace kelvane::win
