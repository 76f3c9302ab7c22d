// The build's HLSL compiler: compileshaders (SOURCE ENTRY PROFILE OUTPUT)...
// It drives whichever d3dcompiler_47.dll lies beside it, or else the system's.

#include <d3dcompiler.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool compile(const std::filesystem::path& source, const char* entry, const char* profile, const char* output)
{
    ID3DBlob* code = nullptr;
    ID3DBlob* messages = nullptr;
    const HRESULT result = D3DCompileFromFile(source.c_str(), nullptr, D3D_COMPILE_STANDARD_FILE_INCLUDE, entry,
                                              profile, D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &messages);
    // Printed before the result is looked at, because the compiler also gives messages, such as
    // warnings, when it succeeds.
    if (messages)
        std::fwrite(messages->GetBufferPointer(), 1, messages->GetBufferSize(), stderr);
    if (FAILED(result)) {
        std::fprintf(stderr, "%s: cannot compile %s (0x%08lX)\n", source.string().c_str(), entry, result);
        return false;
    }

    // Binary mode, or Windows would turn each 0x0A byte of the shader code into two bytes.
    std::ofstream file(output, std::ios::binary);
    // The flush makes a write error, such as a full disk, show up in good() instead of being lost
    // when the file closes.
    return file.write(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize()).flush().good();
}

} // namespace

int main(int count, char** arguments)
{
    // Takes four arguments at a time: with two shaders count is 9 and i is 1, then 5. The first
    // failure ends the run, and outputs already written stay.
    for (int i = 1; i + 3 < count; i += 4)
        if (!compile(std::filesystem::absolute(arguments[i]), arguments[i + 1], arguments[i + 2], arguments[i + 3]))
            return 1;
    return 0;
}
