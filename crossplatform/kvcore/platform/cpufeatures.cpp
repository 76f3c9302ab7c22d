#include "kvcore/platform/cpufeatures.h"

#include "kvcore/utils/log.h"

namespace kelvane {
namespace {

CpuFeatures hardwareFeatures()
{
    __builtin_cpu_init();
    return {.sse41 = __builtin_cpu_supports("sse4.1") != 0,
            .ssse3 = __builtin_cpu_supports("ssse3") != 0,
            .xop = __builtin_cpu_is("amd") && __builtin_cpu_supports("xop")};
}

CpuFeatures detectCpuFeatures()
{
    const std::optional<uint32_t> bits = readCpuArchOverride();
    if (!bits)
        return hardwareFeatures();
    logInfo("CPU feature detection overridden, ignoring actual hardware capabilities");
    return {.sse41 = (*bits & 0x2) != 0, .ssse3 = (*bits & 0x4) != 0, .xop = (*bits & 0x8) != 0};
}

void logCpuFeatures(const CpuFeatures& features)
{
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("sse2")) {
        logError("CPU doesn't support SSE2. Many components of the app will crash with \"Invalid instruction\" "
                 "runtime error.");
        return;
    }
    const std::string name = getCpuName();
    logInfo("CPU: %s%s%sSSE 2%s%s", features.xop ? "XOP, " : "", features.sse41 ? "SSE 4.1, " : "",
            features.ssse3 ? "SSSE 3, " : "", name.empty() ? "" : "; ", name.c_str());
}

} // namespace

const CpuFeatures& getCpuFeatures()
{
    static const CpuFeatures features = [] {
        const CpuFeatures detected = detectCpuFeatures();
        logCpuFeatures(detected);
        return detected;
    }();
    return features;
}

CpuFeatures usableCpuFeatures()
{
    const CpuFeatures wanted = getCpuFeatures();
    const CpuFeatures present = hardwareFeatures();
    return {.sse41 = wanted.sse41 && present.sse41,
            .ssse3 = wanted.ssse3 && present.ssse3,
            .xop = wanted.xop && present.xop};
}

} // namespace kelvane
