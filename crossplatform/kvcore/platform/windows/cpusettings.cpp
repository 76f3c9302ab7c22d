/*
 * Reads the user's override and the processor's name from the registry. A value that is missing or
 * of another type gives an empty result.
 */
#include "kvcore/platform/cpufeatures.h"
#include "kvcore/utils/text.h"

#include <windows.h>

namespace kelvane {

std::optional<uint32_t> readCpuArchOverride()
{
    DWORD bits = 0;
    DWORD size = sizeof bits;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Vantrel3D\\Kelvane", L"cpuArchOverride", RRF_RT_REG_DWORD, nullptr,
                     &bits, &size) != ERROR_SUCCESS)
        return {};
    return bits;
}

std::string getCpuName()
{
    wchar_t name[256];
    // In bytes, not characters. RegGetValueW ends the text with a null itself, and a name that
    // does not fit makes it fail.
    DWORD size = sizeof name;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"ProcessorNameString",
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, name, &size) != ERROR_SUCCESS)
        return {};
    return toUtf8(name);
}

} // namespace kelvane
