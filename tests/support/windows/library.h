// KelvaneNative.dll as a host sees it. An application can be created only once per load, so each test gets a fresh one.
#pragma once

#include "support/windows/hostobjects.h"

#include <kelvane/exports.h>

namespace kelvane::test {

// A configuration that names every colour.
extern const std::string kViewConfig;

// Loaded for the lifetime of this object. Release whatever came from it first.
class Library {
    // Comes first: the exports below are looked up in it.
    const HMODULE module_ = load();

public:
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    HMODULE module() const { return module_; }

#define KV_EXPORT(name) decltype(&::kelvane::name) name = reinterpret_cast<decltype(name)>(find(#name))
    KV_EXPORT(initLogger);
    KV_EXPORT(createApplication);
    KV_EXPORT(openSerialPort);
    KV_EXPORT(getMonitorNames);
    KV_EXPORT(filterSupportPoints);
    KV_EXPORT(cloneModelsSupportPoints);
    KV_EXPORT(deleteModelsSupportPoints);
    KV_EXPORT(matrixLookAtLH);
    KV_EXPORT(matrixPerspectiveFovLH);
    KV_EXPORT(matrixOrthographicLH);
    KV_EXPORT(matrixOrthographicOffCenterLH);
#undef KV_EXPORT

private:
    static HMODULE load();
    void* find(const char* name) const;
};

// The library with a sink that takes every level. Benchmarks can use it as it is.
struct Host {
    Host() { dll.initLogger(&log, std::uint8_t(LogLevel::Debug)); }

    // Fills `app` when it succeeds.
    HRESULT createApplication(const std::string& configuration = kViewConfig, Int2 resolution = {1920, 1080},
                              bool developerMode = false);

    HostLog log;
    Library dll;
    ComPtr<iKx3DApp> app;
};

// Shows the engine's log when a test fails.
class LibraryTest : public ::testing::Test, protected Host {
protected:
    ~LibraryTest() override;
};

// Starts with the default application.
class ApplicationTest : public LibraryTest {
protected:
    void SetUp() override { ASSERT_EQ(createApplication(), S_OK); }
};

} // namespace kelvane::test
