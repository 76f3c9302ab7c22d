// The library, loaded at run time, and its failures as exceptions.
#pragma once

#include <kelvane/kelvane.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

inline void check(HRESULT code, const std::string& doing)
{
    if (FAILED(code)) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "0x%08lX", code);
        throw std::runtime_error("could not " + doing + " (" + digits + ")");
    }
}

// Release everything that came from the engine before this object goes.
class Engine {
    const HMODULE module_ = LoadLibraryW(L"KelvaneNative.dll");

    void* find(const char* name) const
    {
        const FARPROC address = module_ ? GetProcAddress(module_, name) : nullptr;
        check(address ? S_OK : HRESULT_FROM_WIN32(GetLastError()), "load KelvaneNative.dll");
        return reinterpret_cast<void*>(address);
    }

public:
    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() { FreeLibrary(module_); }

#define EXPORT(name) const decltype(&kelvane::name) name = reinterpret_cast<decltype(&kelvane::name)>(find(#name))
    EXPORT(initLogger);
    EXPORT(createApplication);
    EXPORT(matrixLookAtLH);
    EXPORT(matrixPerspectiveFovLH);
#undef EXPORT
};
