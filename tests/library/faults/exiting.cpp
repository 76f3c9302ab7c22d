// A host may end its process, or unload the library, the moment a call has returned: by then no thread that the
// engine set going may still run its code.
#include "support/windows/hostarchive.h"
#include "support/windows/viewtest.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace kelvane::test {
namespace {

constexpr char kChildVariable[] = "KELVANE_EXITING_CHILD";

// Notes every thread that starts while it is watching, as the thread itself says so, and tells how many of them are
// still there once the call has returned. One watch at a time.
class ThreadWatch {
public:
    ThreadWatch()
    {
        const std::lock_guard lock(gate_);
        current_ = this;
    }
    ~ThreadWatch()
    {
        {
            const std::lock_guard lock(gate_);
            current_ = nullptr;
        }
        for (const HANDLE thread : appeared_)
            CloseHandle(thread);
    }

    // Every thread of this process that starts or ends passes through here, as through every module's own thread
    // attach and detach. Taking our time on the way out is what a loaded machine does to a thread's end anyway, only
    // always.
    static void NTAPI onThread(void*, DWORD reason, void*)
    {
        std::unique_lock lock(gate_);
        if (!current_)
            return;
        if (reason == DLL_THREAD_ATTACH) {
            if (const HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId()))
                current_->appeared_.push_back(thread);
        } else if (reason == DLL_THREAD_DETACH) {
            lock.unlock();
            Sleep(100);
        }
    }

    std::size_t appeared() const { return threads().size(); }

    // The system's own thread pool, whose threads wait for work in the system's code, does not count. The list is
    // copied under the gate and its threads are asked about outside it: a starting thread holds the loader's lock
    // while it waits for the gate.
    std::size_t running() const
    {
        return std::ranges::count_if(threads(), [](HANDLE thread) {
            return WaitForSingleObject(thread, 0) != WAIT_OBJECT_0 && !startsInThePool(thread);
        });
    }

private:
    std::vector<HANDLE> threads() const
    {
        const std::lock_guard lock(gate_);
        return appeared_;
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

    // Guards the current watch and its list against the threads that start and end meanwhile.
    static inline std::mutex gate_;
    static inline ThreadWatch* current_ = nullptr;

    std::vector<HANDLE> appeared_;
};

extern "C" [[gnu::section(".CRT$XLY"), gnu::used]] const PIMAGE_TLS_CALLBACK kWatchThreads = ThreadWatch::onThread;

// The layers of a small job on a view, as a host makes them before it saves them.
ComPtr<iLayers> sliceSmallJob(HostView& host)
{
    host.addModel(sphere({0, 0, kPlate + 4}, 3));
    host.growSupports();
    return host.slice(defaultSlicingParameters(4)).result;
}

using Exiting = ViewTest;

TEST_F(Exiting, NoWorkerOutlivesTheCallThatStartedIt)
{
    ComPtr<iLayers> layers;
    {
        const ThreadWatch task;
        layers = sliceSmallJob(*this);
        ASSERT_TRUE(layers);
        // Looked at once its completion has been heard of.
        EXPECT_GT(task.appeared(), 0u);
        EXPECT_EQ(task.running(), 0u);
    }
    const ThreadWatch compression;
    ASSERT_EQ(layers->kompress(nullptr), S_OK);
    EXPECT_GT(compression.appeared(), 0u);
    EXPECT_EQ(compression.running(), 0u);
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
