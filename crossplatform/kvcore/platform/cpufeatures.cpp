/*
 * Decides once which extensions are wanted, from the user's override or else from CPUID, and logs
 * the result. usableCpuFeatures() then narrows that set to what the runtime's own checks confirm.
 * An override can therefore switch an extension off for the kernels, but cannot switch on one that
 * the machine lacks.
 */
#include "kvcore/platform/cpufeatures.h"

#include "kvcore/utils/log.h"

#include <cpuid.h>

namespace kelvane {
namespace {

bool isAmd()
{
    // Leaf 0 spreads the vendor's name over ebx, edx and ecx. Where the leaf is not supported, the
    // test fails before the registers are compared.
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(0, &eax, &ebx, &ecx, &edx) && ebx == signature_AMD_ebx && edx == signature_AMD_edx &&
           ecx == signature_AMD_ecx;
}

// The processor's own word. XOP is asked of AMD's processors only.
CpuFeatures cpuidFeatures()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    CpuFeatures features;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        features.ssse3 = (ecx & bit_SSSE3) != 0;
        features.sse41 = (ecx & bit_SSE4_1) != 0;
    }
    // XOP is reported in an extended leaf, not in leaf 1. A leaf that is not supported leaves its
    // features false.
    if (isAmd() && __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx))
        features.xop = (ecx & bit_XOP) != 0;
    return features;
}

// The runtime's test of XOP also asks whether the system saves the vector state that it needs, which the processor's
// bit does not tell.
CpuFeatures runnableFeatures()
{
    __builtin_cpu_init();
    return {.sse41 = __builtin_cpu_supports("sse4.1") != 0,
            .ssse3 = __builtin_cpu_supports("ssse3") != 0,
            .xop = __builtin_cpu_supports("xop") != 0};
}

CpuFeatures detectCpuFeatures()
{
    const std::optional<uint32_t> bits = readCpuArchOverride();
    if (!bits)
        return cpuidFeatures();
    logInfo("CPU feature detection overridden, ignoring actual hardware capabilities");
    // The bits replace detection as a whole: 6 claims SSE 4.1 and SSSE 3 but no XOP, and a value
    // of 0 claims none, which differs from having no override.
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
    // Initialising a local static is thread-safe: concurrent first callers wait for the one
    // detection, and the log gets it once.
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
    const CpuFeatures present = runnableFeatures();
    return {.sse41 = wanted.sse41 && present.sse41,
            .ssse3 = wanted.ssse3 && present.ssse3,
            .xop = wanted.xop && present.xop};
}

} // namespace kelvane
