#include "support/windows/library.h"

#include <cstdio>
#include <stdexcept>

namespace kelvane::test {
namespace {

constexpr wchar_t kLibraryName[] = L"KelvaneNative.dll";

} // namespace

const std::string kViewConfig = R"(
<viewConfig>
  <colorScheme>
    <basePlatform><colors emissive="#202020" diffuse="#707070" specular="#101010" specularPower="8"/></basePlatform>
    <model><colors emissive="#102040" diffuse="#3070D0" specular="#303030" specularPower="16"/></model>
    <model state="hover"><colors emissive="#104040" diffuse="#30C0D0" specular="#303030" specularPower="16"/></model>
    <model state="selected"><colors emissive="#403010" diffuse="#E0A020" specular="#303030" specularPower="16"/></model>
    <supports bottomView="1">
      <colors emissive="#103010" diffuse="#40B050" specular="#202020" specularPower="8"/>
      <tipsOnly degAngle="30" emissive="#301030" diffuse="#C040C0" specular="0" specularPower="1"/>
      <preview emissive="#303010" diffuse="#D0D040" specular="0" specularPower="1"/>
      <fail emissive="#401010" diffuse="#E03030" specular="0" specularPower="1"/>
    </supports>
    <buildAreaBounds color="#808080"/>
    <crossSection edge="#FFFFFF" surface="#FF8000"/>
    <supportsSection edge="#C0FFC0" surface="#008040"/>
    <selectedModelBounds color="#FFFF00"/>
    <oobModelHighlite color="#FF0000"/>
    <coordinateGrid>
      <texture size="256" major="255" minor="127" a="4"/>
      <walls color="#40808080"/>
      <floor colorTop="#A0A0A0" colorBottom="#40A0A0A0"/>
    </coordinateGrid>
    <sideLabels colorTop="#E0E0E0" colorBottom="#808080"/>
    <heightLabels color="#E0E0E0"/>
  </colorScheme>
</viewConfig>)";

HMODULE Library::load()
{
    const HMODULE module = LoadLibraryW(kLibraryName);
    if (!module)
        throw std::runtime_error("Loading the library failed with error " + std::to_string(GetLastError()));
    return module;
}

Library::~Library()
{
    FreeLibrary(module_);
    // A task that has just completed holds the library until its thread has left it.
    EXPECT_TRUE(eventually([] { return !GetModuleHandleW(kLibraryName); })) << "The library stays loaded";
}

void* Library::find(const char* name) const
{
    const FARPROC address = GetProcAddress(module_, name);
    if (!address)
        throw std::runtime_error(std::string("The library does not export ") + name);
    return reinterpret_cast<void*>(address);
}

HRESULT Host::createApplication(const std::string& configuration, Int2 resolution, bool developerMode)
{
    HostReadStream stream(configuration);
    const std::int32_t size[] = {resolution.x, resolution.y};
    ComPtr<iKx3DApp> created;
    const HRESULT result = dll.createApplication(&stream, size, developerMode, created.put());
    if (created)
        app = created;
    return result;
}

LibraryTest::~LibraryTest()
{
    if (HasFailure())
        for (const LogLines::Line& line : log.lines())
            std::printf("    log: %s\n", line.text.c_str());
}

} // namespace kelvane::test
