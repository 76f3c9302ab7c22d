// A host may end its process, or unload the library, the moment a call has returned: by then no thread that the
// engine set going may still run its code.
#include "support/windows/hostarchive.h"
#include "support/windows/viewtest.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace kelvane::test {
namespace {

constexpr char kChildVariable[] = "KELVANE_EXITING_CHILD";

// Notes every thread that appears while a call runs, in its progress reports, and tells how many of them are still
// there when it has returned.
class ThreadWatch {
public:
    ThreadWatch() { threads_ = threadsOfThisProcess(); }
    ~ThreadWatch()
    {
        for (const HANDLE thread : appeared_)
            CloseHandle(thread);
    }

    // Takes no lock that a thread on its way out holds, the loader's among them.
    void look()
    {
        for (const DWORD id : threadsOfThisProcess()) {
            if (!threads_.insert(id).second)
                continue;
            if (const HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, id))
                appeared_.push_back(thread);
        }
    }

    std::size_t appeared() const { return appeared_.size(); }

    // The system's own thread pool, whose threads wait for work in the system's code, does not count.
    std::size_t running() const
    {
        std::vector<HANDLE> running;
        std::ranges::copy_if(appeared_, std::back_inserter(running),
                             [](HANDLE thread) { return WaitForSingleObject(thread, 0) != WAIT_OBJECT_0; });
        return std::ranges::count_if(running, [](HANDLE thread) { return !startsInThePool(thread); });
    }

private:
    static std::set<DWORD> threadsOfThisProcess()
    {
        std::set<DWORD> threads;
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        THREADENTRY32 entry{.dwSize = sizeof entry};
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
            if (entry.th32OwnerProcessID == GetCurrentProcessId())
                threads.insert(entry.th32ThreadID);
        }
        CloseHandle(snapshot);
        return threads;
    }

    static bool startsInThePool(HANDLE thread)
    {
        using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
        static const auto query = reinterpret_cast<Query>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
        constexpr int kStartAddress = 9;
        void* start = nullptr;
        HMODULE module = nullptr;
        return query(thread, kStartAddress, &start, sizeof start, nullptr) == 0 &&
               GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  static_cast<const char*>(start), &module) &&
               module == GetModuleHandleA("ntdll.dll");
    }

    std::set<DWORD> threads_;
    std::vector<HANDLE> appeared_;
};

ThreadWatch* gWatch = nullptr;

void KELVANE_CALL lookAtThreads(double)
{
    gWatch->look();
}

// Every thread of this process that ends passes through here on its way out, as through every module's own thread
// detach. Taking our time here is what a loaded machine does to a thread's end anyway, only always.
void NTAPI endThreadsSlowly(void*, DWORD reason, void*)
{
    if (reason == DLL_THREAD_DETACH && gWatch)
        Sleep(100);
}

extern "C" [[gnu::section(".CRT$XLY"), gnu::used]] const PIMAGE_TLS_CALLBACK kEndThreadsSlowly = endThreadsSlowly;

// The layers of a small job on a view, as a host makes them before it saves them.
ComPtr<iLayers> sliceSmallJob(HostView& host, ProgressCallback progress = nullptr)
{
    host.addModel(sphere({0, 0, kPlate + 4}, 3));
    host.growSupports();
    return host.slice(defaultSlicingParameters(4), progress).result;
}

using Exiting = ViewTest;

TEST_F(Exiting, NoWorkerOutlivesTheCallThatStartedIt)
{
    ThreadWatch task;
    gWatch = &task;
    const ComPtr<iLayers> layers = sliceSmallJob(*this, lookAtThreads);
    ASSERT_TRUE(layers);
    // Looked at once its completion has been heard of.
    EXPECT_GT(task.appeared(), 0u);
    EXPECT_EQ(task.running(), 0u);

    ThreadWatch compression;
    gWatch = &compression;
    ASSERT_EQ(layers->kompress(lookAtThreads), S_OK);
    EXPECT_GT(compression.appeared(), 0u);
    EXPECT_EQ(compression.running(), 0u);
    gWatch = nullptr;
}

// A host of its own, which runs one job and leaves without giving back anything. Windows tells a parent nothing of a
// process that dies in its end, so `exitinghosts` starts it many times and judges it from outside.
TEST(ExitingHost, LeavesRightAfterSaving)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "runs as a host of its own, started from outside";
    auto& host = *new Host;
    ASSERT_EQ(host.createApplication(), S_OK);
    auto& view = *new HostView(host);
    view.openView();
    iLayers* layers = sliceSmallJob(view).detach();
    ASSERT_TRUE(layers);
    ASSERT_EQ(layers->kompress(nullptr), S_OK);
    ASSERT_EQ(layers->save(new HostArchive, 0, 0), S_OK);
    std::puts("Saved; leaving");
    std::fflush(stdout);
    std::exit(0);
}

} // namespace
} // namespace kelvane::test
