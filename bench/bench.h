// The benchmark harness. A case runs in a process of its own, so that the peak memory printed after
// it is its own, and it may load the DLL or call the engine's internals as it likes:
//
//     KV_BENCHMARK(loadLargeSphere)
//     {
//         const auto file = writeSphere();
//         report("loadModel", medianSeconds([&] { load(file); }), "s", atMost(1.5));
//         setMemoryTarget(400);
//     }
//
// A case that cannot do its work throws. A missed target is shown, but fails nothing.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace kelvane::bench {

struct Target {
    double limit;
    bool isUpperLimit;
};

constexpr Target atMost(double limit)
{
    return {limit, true};
}
constexpr Target atLeast(double limit)
{
    return {limit, false};
}

// The wall-clock time of one call.
double seconds(const std::function<void()>& work);

inline constexpr int kMedianRuns = 5;

// The median of kMedianRuns measurements; for work that needs an untimed preparation each time.
double median(const std::function<double()>& measure);

// The median wall-clock time of kMedianRuns calls.
double medianSeconds(const std::function<void()>& work);

void report(std::string_view figure, double value, std::string_view unit, std::optional<Target> target = {});

// The most memory that this process has held so far.
double peakMegabytes();

// Shown beside the peak memory when the case ends.
void setMemoryTarget(double megabytes);

struct Registration {
    Registration(const char* name, void (*run)());
};

} // namespace kelvane::bench

#define KV_BENCHMARK(name)                                                                                             \
    static void name##Case();                                                                                          \
    static const ::kelvane::bench::Registration name##Registration(#name, name##Case);                                 \
    static void name##Case()
