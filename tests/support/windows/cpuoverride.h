// Sets `cpuArchOverride` for this process alone, by diverting its user's settings to a scratch key.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace kelvane::test {

class ScopedCpuOverride {
public:
    explicit ScopedCpuOverride(DWORD bits, DWORD type = REG_DWORD)
    {
        RegCreateKeyW(HKEY_CURRENT_USER, name_.c_str(), &scratch_);
        EXPECT_EQ(
            RegSetKeyValueW(scratch_, L"Software\\Vantrel3D\\Kelvane", L"cpuArchOverride", type, &bits, sizeof bits),
            ERROR_SUCCESS);
        RegOverridePredefKey(HKEY_CURRENT_USER, scratch_);
    }

    ~ScopedCpuOverride()
    {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(scratch_);
        RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
    }

private:
    const std::wstring name_ = L"KelvaneTest" + std::to_wstring(GetCurrentProcessId());
    HKEY scratch_ = nullptr;
};

} // namespace kelvane::test
