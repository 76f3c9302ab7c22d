// Which instruction-set extensions beyond SSE2 the engine uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelvane {

struct CpuFeatures {
    bool sse41 = false;
    bool ssse3 = false;
    bool xop = false;

    bool operator==(const CpuFeatures&) const = default;
};

// What the processor's CPUID bits offer or, where the user has set `cpuArchOverride`, what that claims. The first
// call decides and logs the result.
const CpuFeatures& getCpuFeatures();

// Those of getCpuFeatures() that the processor can really execute. Kernels are chosen from these.
CpuFeatures usableCpuFeatures();

// The user's `cpuArchOverride` bits, if any.
std::optional<uint32_t> readCpuArchOverride();

// The processor's name; empty when the system does not tell.
std::string getCpuName();

} // namespace kelvane
