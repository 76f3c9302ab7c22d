#include "kvcore/platform/threadends.h"

#include <windows.h>

namespace kelvane {

ThreadEnds::~ThreadEnds()
{
    for (void* thread : threads_)
        CloseHandle(thread);
}

void ThreadEnds::reserve(std::size_t count)
{
    threads_.reserve(threads_.size() + count);
}

void ThreadEnds::addCurrentThread() noexcept
{
    // A thread's handle is signalled only once the thread has left every module's code, our thread detach included.
    // Without a handle, which only a system out of them refuses, that one thread cannot be waited for.
    if (HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId())) {
        const std::lock_guard lock(mutex_);
        threads_.push_back(thread);
    }
}

void ThreadEnds::waitForAll() noexcept
{
    const std::lock_guard lock(mutex_);
    for (void* thread : threads_) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    threads_.clear();
}

} // namespace kelvane
