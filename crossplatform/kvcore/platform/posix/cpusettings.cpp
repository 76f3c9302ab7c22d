// Both values come from the registry, which only Windows has.

#include "kvcore/platform/cpufeatures.h"

namespace kelvane {

std::optional<uint32_t> readCpuArchOverride()
{
    return {};
}

std::string getCpuName()
{
    return {};
}

} // namespace kelvane
