// What the fuzz targets share: a silent engine on one thread, a small printer, and the input as a stream.
#pragma once

#include "kvcore/config/environment.h"
#include "kvcore/utils/log.h"
#include "kvcore/utils/parallel.h"
#include "support/memorystream.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace kelvane::fuzz {

// 8 x 5 x 12.8 mm with a projector of 320 x 200 pixels, so that every picture stays small.
inline constexpr PrinterGeometry kSmallPrinter = {8, 5, 12.8, 320, 200, 320, 200};

// Done once, before the first input.
inline void prepare()
{
    static const bool prepared = [] {
        static Environment environment;
        environment.geometry = kSmallPrinter;
        publishEnvironment(&environment);
        setLogTarget(nullptr, LogLevel::Error);
        setMaxThreads(1);
        return true;
    }();
    (void)prepared;
}

inline test::MemoryStream streamOf(const std::uint8_t* data, std::size_t size)
{
    return test::MemoryStream(std::string(reinterpret_cast<const char*>(data), size));
}

// A broken promise of the engine, which the fuzzer reports as a crash with its input.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace kelvane::fuzz
