#include "bench.h"

#include "support/windows/library.h"

namespace kelvane::bench {

// Also shows how much of every other case's peak memory is the library at rest.
KV_BENCHMARK(startUp)
{
    const auto start = [] {
        if (FAILED(test::Host().createApplication()))
            throw std::runtime_error("createApplication failed");
    };
    report("load, createApplication and unload", medianSeconds(start) * 1000, "ms");
}

} // namespace kelvane::bench
