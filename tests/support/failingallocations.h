// Replaces the operator new of the program that includes it, so that any one allocation can be made to fail on
// whichever thread it comes. Include it in one source file of a program only.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace kelvane::test {

// The allocations that may still succeed; negative while nothing is to fail.
inline std::atomic<long> gAllocationsLeft = -1;
// With this set, the allocations of a thread that has marked itself are neither counted nor failed.
inline std::atomic<bool> gSpareMarkedThreads = false;
inline thread_local bool tIsMarkedThread = false;

} // namespace kelvane::test

[[gnu::noinline]] void* operator new(std::size_t size)
{
    using namespace kelvane::test;
    const bool counted = !(gSpareMarkedThreads && tIsMarkedThread);
    void* memory = counted && gAllocationsLeft-- == 0 ? nullptr : std::malloc(size + !size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

// The library frees what this gives with the plain operator delete.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

[[gnu::noinline]] void operator delete(void* memory) noexcept
{
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
