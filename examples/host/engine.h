// The library, loaded at run time, and its failures as exceptions.
#pragma once

#include <kelvane/kelvane.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

// In words: the engine's own codes that a file can bring, and the system's text for the others.
inline std::string describe(HRESULT code)
{
    switch (code) {
    case kelvane::kTruncatedInput: return "it is too short for an STL file";
    case kelvane::kInvalidMesh: return "it has no triangle, or a coordinate that is not a number";
    case kelvane::kMalformedStl: return "it is no STL file";
    default: break;
    }
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(code), 0, text,
                   sizeof text, nullptr);
    std::string words = text;
    words.erase(words.find_last_not_of(" .\r\n") + 1);
    return words.empty() ? "failed" : words;
}

inline void check(HRESULT code, const std::string& doing)
{
    if (FAILED(code)) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "0x%08lX", code);
        throw std::runtime_error("could not " + doing + ": " + describe(code) + " (" + digits + ")");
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
