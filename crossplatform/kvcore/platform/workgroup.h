// Runs one function on the system's thread pool, once for every submission and possibly several times at once.
#pragma once

#include <functional>
#include <memory>

namespace kelvane {

class WorkGroup {
public:
    // Throws the system's error when the pool refuses a new work item.
    explicit WorkGroup(std::function<void()> body);
    // Waits for the runs that are still under way, so declare a group after everything that its body uses.
    ~WorkGroup();

    void submit();

    // Returns when every run has, and rethrows the first exception that left one of them.
    void wait();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kelvane
