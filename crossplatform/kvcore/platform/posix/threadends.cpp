#include "kvcore/platform/threadends.h"

namespace kelvane {

// Here the core runs in test programs, which neither unload it nor end while a call is under way, and a detached
// thread cannot be joined: there is nothing to wait for.

ThreadEnds::~ThreadEnds() = default;

void ThreadEnds::reserve(std::size_t) {}

void ThreadEnds::addCurrentThread() noexcept {}

void ThreadEnds::waitForAll() noexcept {}

} // namespace kelvane
