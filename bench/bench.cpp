/*
 * Runs registered benchmarks, each in a child process. Registration objects fill the map of cases
 * before main starts. Without the case option, main goes through the names that contain the filter
 * and starts the same executable again for each; that child enters main with the option and one
 * name, calls the function and prints its peak memory. Figures go straight to the inherited
 * output, and the parent learns the outcome from the exit code alone.
 */
#include "bench.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <string>

namespace kelvane::bench {
namespace {

constexpr std::string_view kCaseOption = "--case";

std::optional<Target> gMemoryTarget;

std::map<std::string, void (*)()>& cases()
{
    // Registrations run from static constructors in other translation units, in no fixed order
    // relative to this one, so the map is built on first use. It is sorted, so cases run in order
    // of name.
    static std::map<std::string, void (*)()> registered;
    return registered;
}

bool runHere(const std::string& name)
try {
    // An unknown name makes at() throw, which ends as a printed message and false, just like a
    // case that throws. The peak memory line is then left out.
    cases().at(name)();
    report("peak memory", peakMegabytes(), "MB", gMemoryTarget);
    return true;
} catch (const std::exception& error) {
    std::printf("  %s\n", error.what());
    return false;
}

bool runInChildProcess(const std::string& name)
{
    // CreateProcess may write to the command line, hence the mutable string. The name goes in
    // unquoted, which works because KV_BENCHMARK names are identifiers without spaces.
    std::string command = "bench " + std::string(kCaseOption) + " " + name;
    char program[MAX_PATH];
    STARTUPINFOA startup{.cb = sizeof startup};
    PROCESS_INFORMATION child;
    if (!GetModuleFileNameA(nullptr, program, MAX_PATH) ||
        !CreateProcessA(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child))
        return false;

    // Starts as a failure, so the case does not pass if the exit code cannot be read.
    DWORD exitCode = 1;
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return exitCode == 0;
}

bool runMatching(std::string_view filter)
{
    int matched = 0;
    int failed = 0;
    for (const auto& [name, run] : cases()) {
        // An empty filter is found in every name, so a plain call runs all cases.
        if (name.find(filter) == std::string::npos)
            continue;
        ++matched;
        std::printf("%s\n", name.c_str());
        if (!runInChildProcess(name)) {
            ++failed;
            std::printf("  FAILED\n");
        }
    }
    if (matched == 0)
        std::printf("No benchmark matches.\n");
    return matched > 0 && failed == 0;
}

} // namespace

double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(const std::function<double()>& measure)
{
    std::array<double, kMedianRuns> values;
    std::ranges::generate(values, measure);
    std::ranges::sort(values);
    return values[values.size() / 2];
}

double medianSeconds(const std::function<void()>& work)
{
    return median([&] { return seconds(work); });
}

void report(std::string_view figure, double value, std::string_view unit, std::optional<Target> target)
{
    std::printf("  %-52s %10.3f %-3s", std::string(figure).c_str(), value, std::string(unit).c_str());
    if (target) {
        // A value exactly on the limit meets the target in both directions.
        const bool met = target->isUpperLimit ? value <= target->limit : value >= target->limit;
        std::printf("  target %s %-6g %s", target->isUpperLimit ? "<=" : ">=", target->limit, met ? "ok" : "MISSED");
    }
    std::printf("\n");
}

double peakMegabytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return double(counters.PeakWorkingSetSize) / (1024 * 1024);
}

void setMemoryTarget(double megabytes)
{
    gMemoryTarget = atMost(megabytes);
}

Registration::Registration(const char* name, void (*run)())
{
    cases().emplace(name, run);
}

} // namespace kelvane::bench

int main(int argc, char** argv)
{
    using namespace kelvane::bench;
    // Parent and child share the output, so neither may hold lines back.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // With "bench --case meshLoad" argc is 3 and this is the child; with "bench mesh" it is 2 and
    // "mesh" is the filter.
    const bool isChild = argc == 3 && argv[1] == kCaseOption;
    const bool succeeded = isChild ? runHere(argv[2]) : runMatching(argc > 1 ? argv[1] : "");
    return succeeded ? 0 : 1;
}
